// SPDX-License-Identifier: MIT
#include "resources/resource_data.h"

#include <array>

#include "resources/control_ids.h"

namespace {

struct StringResource {
    int id;
    const char* text;
};

constexpr std::array kStrings{
    StringResource{ResourceId::kAboutString, "&About TolvexUSB..."},
};

struct IconResource {
    int id;
    const char* path;
};

constexpr std::array kIcons{
    IconResource{ResourceId::kAppIcon, ":/icons/tolvexusb.svg"},
};

}  // namespace

// Outside any namespace: the registration function is declared where this is expanded.
static void InitResources() {
    // A static library's resources are not registered unless something refers to them.
    static const bool done = [] {
        Q_INIT_RESOURCE(tolvexusb);
        return true;
    }();
    (void)done;
}

QString LoadResourceString(int id) {
    for (const StringResource& s : kStrings) {
        if (s.id == id) {
            return QString::fromLatin1(s.text);
        }
    }
    return {};
}

QIcon LoadResourceIcon(int id) {
    InitResources();
    for (const IconResource& icon : kIcons) {
        if (icon.id == id) {
            return QIcon(QString::fromLatin1(icon.path));
        }
    }
    return {};
}
