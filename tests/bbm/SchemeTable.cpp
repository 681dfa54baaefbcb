// One row per registered scheme ID: ID, display name, class built. Keep the rows in ID order.
#include "SchemeTable.h"

#include "BBMgr_None.h"
#include "BBMgr_None_IgnoreBB.h"
#include "BBMgr_Qualcomm.h"
#include "BBMgr_Skip.h"

namespace bbm {

const std::vector<SchemeRow>& SchemeRows()
{
    static const std::vector<SchemeRow> rows = {
        {0, "None", &typeid(BBMgr_None), {}},
        {1, "Skip Bad Blocks", &typeid(BBMgr_Skip), {}},
        {6, "Qualcomm MSM6100 style", &typeid(BBMgr_Qualcomm), {}},
        {181, "Skip with Atmel BBM Largepage", &typeid(BBMgr_Skip), {}},
        {273, "None_IgnoreBB", &typeid(BBMgr_None_IgnoreBB), {}},
        {278, "Skip With 3 ByteECC", &typeid(BBMgr_Skip), {}},
        {299, "Skip Bad Blocks with ECC", &typeid(BBMgr_Skip), {}},
        {315, "Skip BB With Hamming Ecc", &typeid(BBMgr_Skip), {}},
    };
    return rows;
}

} // namespace bbm
