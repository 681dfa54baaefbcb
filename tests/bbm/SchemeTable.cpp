// One row per registered scheme ID: ID, display name, class built. Keep the rows in ID order.
#include "SchemeTable.h"

#include "BBMgr_GenericMPF.h"
#include "BBMgr_None.h"
#include "BBMgr_None_IgnoreBB.h"
#include "BBMgr_Qualcomm.h"
#include "BBMgr_QualcommEFS.h"
#include "BBMgr_QualcommMPF.h"
#include "BBMgr_QualcommMPF_21.h"
#include "BBMgr_Skip.h"

namespace bbm {

const std::vector<SchemeRow>& SchemeRows()
{
    static const std::vector<SchemeRow> rows = {
        {0, "None", &typeid(BBMgr_None), {}},
        {1, "Skip Bad Blocks", &typeid(BBMgr_Skip), {}},
        {6, "Qualcomm MSM6100 style", &typeid(BBMgr_Qualcomm), {}},
        {9, "Qualcomm MSM6100 EFS style", &typeid(BBMgr_QualcommEFS), {}},
        {26, "Qualcomm Multiple Partition style", &typeid(BBMgr_QualcommMPF), {}},
        {115, "Qualcomm Multiple Partition v2.1", &typeid(BBMgr_QualcommMPF_21), {}},
        {116, "Generic Multiple Partition", &typeid(BBMgr_GenericMPF), {}},
        {167, "Harman Multiple Partition V2.1", &typeid(BBMgr_QualcommMPF), {}},
        {181, "Skip with Atmel BBM Largepage", &typeid(BBMgr_Skip), {}},
        {256, "Harman Multiple Partition V3 Qoros", &typeid(BBMgr_QualcommMPF), {}},
        {266, "QMP v2.1 Enhance", &typeid(BBMgr_QualcommMPF_21), {}},
        {273, "None_IgnoreBB", &typeid(BBMgr_None_IgnoreBB), {}},
        {278, "Skip With 3 ByteECC", &typeid(BBMgr_Skip), {}},
        {292, "Harman Multiple Partition v4", &typeid(BBMgr_QualcommMPF), {}},
        {293, "QMP with Partial OOB Region", &typeid(BBMgr_QualcommMPF_21), {}},
        {294, "Harman Multiple Partition v4.1", &typeid(BBMgr_QualcommMPF), {}},
        {296, "MP with MX6 BCH ECC", &typeid(BBMgr_QualcommMPF), {}},
        {299, "Skip Bad Blocks with ECC", &typeid(BBMgr_Skip), {}},
        {315, "Skip BB With Hamming Ecc", &typeid(BBMgr_Skip), {}},
    };
    return rows;
}

} // namespace bbm
