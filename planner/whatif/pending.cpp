// Stand-ins for functions other windows provide and that are not there
// yet: each says so and does nothing.
#include "lib_message.h"
#include "pl_view.h"

int VwSetVendorCpuInfo(int) {
    LibMessage("UNDEFINED", "VwSetVendorCpuInfo");
    return 0;
}

Widget VwCreateVTypeForm(Widget, Widget *, Widget *, Widget *, XtCallbackList, XtCallbackList, const char *, int) {
    LibMessage("UNDEFINED", "VwCreateVTypeForm");
    return nullptr;
}

Widget VwLoadDeviceVendorInfo(Widget, Widget, Widget *, int) {
    LibMessage("UNDEFINED", "VwLoadDeviceVendorInfo");
    return nullptr;
}
