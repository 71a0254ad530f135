// SPDX-License-Identifier: MIT
#include "resources/resource_data.h"

#include <QCoreApplication>
#include <array>
#include <map>

#include "resources/control_ids.h"
#include "resources/resource_strings.h"

namespace {

struct IconResource {
    int id;
    const char* path;
};

constexpr std::array kIcons{
    IconResource{ResourceId::kAppIcon, ":/icons/tolvexusb.svg"},
};

// One icon per number, shared by every window that shows it, so that each size of it is drawn
// once (under X a window's icon is drawn at four sizes when the window is shown). Emptied with the
// application object, while the icon engine's plugin is still loaded.
std::map<int, QIcon>& LoadedIcons() {
    static std::map<int, QIcon> loaded;
    return loaded;
}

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
    return QString::fromStdString(ResourceString(id));
}

QIcon LoadResourceIcon(int id) {
    InitResources();
    std::map<int, QIcon>& loaded = LoadedIcons();
    if (const auto found = loaded.find(id); found != loaded.end()) {
        return found->second;
    }
    for (const IconResource& icon : kIcons) {
        if (icon.id == id) {
            if (loaded.empty()) {
                qAddPostRoutine([] { LoadedIcons().clear(); });
            }
            return loaded.emplace(id, QIcon(QString::fromLatin1(icon.path))).first->second;
        }
    }
    return {};
}
