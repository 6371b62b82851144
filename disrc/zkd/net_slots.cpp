// Where the network records of the platforms whose field numbers are not a
// plain run keep each collector field.
#include "zkd_context.h"

// Slots do not rise with the field numbers: 1086 to 1098 take 154 to 166, ahead of 1081 at 167.
int ZkdNetSlotHpux11(int field) {
    struct Span {
        int first, last, slot;
    };
    static constexpr Span kSpans[] = {
        {1001, 1008, 67},  {1009, 1035, 76},  {1036, 1044, 104}, {1045, 1045, 115}, {1048, 1048, 116},
        {1046, 1047, 117}, {1049, 1056, 119}, {1057, 1061, 128}, {1062, 1067, 134}, {1068, 1080, 141},
        {1086, 1098, 154}, {1081, 1083, 167}, {1099, 1100, 170}, {1084, 1085, 172},
    };
    // The spans do not overlap, so their order is free; 1010 gives 76 + 1 = 77.
    for (const Span &span : kSpans)
        if (field >= span.first && field <= span.last) return span.slot + (field - span.first);
    return -1;
}

int ZkdNetSlotHpux1020(int field) {
    // 753 and 754 answer -1 but their slots stay reserved: 752 gives 51, 755 gives 54.
    return (field >= 701 && field <= 752) || (field >= 755 && field <= 764) ? field - 701 : -1;
}

int ZkdNetSlotAix(int field) {
    if (field >= 701 && field <= 723) return field - 701;
    // Slot 23 is skipped: 723 gives 22, 724 gives 24.
    if (field >= 724 && field <= 745) return field - 700;
    if (field >= 754 && field <= 773) return field - 700;
    // Slot 74 is skipped too: 774 gives 75.
    if (field >= 774 && field <= 777) return field - 699;
    if (field >= 789 && field <= 797) return field - 699;
    return -1;
}
