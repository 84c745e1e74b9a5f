// The viewer's version record, carried by every Inkfolio: NUL-separated "Key=Value" texts,
// registered as the resource "VERSION".
#include "platform/Resources.h"

namespace {
const unsigned char kVersionInfo[] =
    "FileVersion=01.00.00.01\0"
    "ProductVersion=01.00.00.01\0"
    "FileDescription=Inkfolio compiled\0"
    "InternalName=Inkfolio\0"
    "ProductName=Inkfolio\0"
    "OriginalFilename=INKFORGE.EXE\0"
    "Comments=File compiled by Inkforge Wizard\0"
    "CompanyName=Inkforge\0"
    "LegalCopyright=Inkforge authors\0"
    "Translation=0409 04E4\0";  // U.S. English, Windows-1252
const ResourceRegistration kReg("VERSION", kVersionInfo, sizeof kVersionInfo - 1);
}  // namespace
