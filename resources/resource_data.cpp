// SPDX-License-Identifier: MIT
#include "resources/resource_data.h"

#include <array>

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
    for (const IconResource& icon : kIcons) {
        if (icon.id == id) {
            return QIcon(QString::fromLatin1(icon.path));
        }
    }
    return {};
}
