// SPDX-License-Identifier: MIT
#include "port/config_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/profile_names.h"

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    // A service started without HOME still has a home in the password database.
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return {};  // then /.config, as for a user whose home is the root
}

}  // namespace

std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
    return base + "/" + kProfileCompany;
}

std::string PortLinkPath(int portNumber) {
    return ConfigFolder() + "/com" + std::to_string(portNumber);
}
