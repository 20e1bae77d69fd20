/*
 * Makes a table from CPBTableOutrell by handing it a profile of its own; all behaviour comes from
 * there.
 */
#include "tables/wpc/Elmsworth.h"

namespace elmsworth {

constexpr WpcTableProfile kProfile = OutrellProfile("CPBTableElmsworth", 83, 0x12E2, 4839);

} // namespace elmsworth

CPBTableElmsworth::CPBTableElmsworth(int) : CPBTableOutrell(elmsworth::kProfile) {}

const RomTableProfile& CPBTableElmsworth::Profile() {
    return elmsworth::kProfile.rom;
}
