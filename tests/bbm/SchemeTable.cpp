// The registry table: one row per registered scheme ID, kept in ID order. A scheme that lands
// adds its row here (and its class's header below); nothing else is needed for the registry
// tests to check it.
//
//     {ID, "name", &typeid(Class), {{"setting", value}, ...}},
//
//   ID       the "Bad block handling type" value the scheme registers under;
//   name     the name its registration answers, exactly as the registry lists it (the event
//            log shows "Bad blocking scheme = " and the name);
//   Class    the class the ID builds: an alias or ID-only variant names the class it builds;
//   settings what the constructor reads before it can build at all; {} when nothing.
//
// Each row runs as a test of its own, named Id<ID>_<name> with every run of other characters
// as one underscore, so one ID runs alone:
//     test_bbm --gtest_filter='*/Id26_*'        ctest -R '/Id26_'
#include "SchemeTable.h"

#include "common/RigHelpers.h"

#include "BBMgr_GenericMPF.h"
#include "BBMgr_None.h"
#include "BBMgr_None_IgnoreBB.h"
#include "BBMgr_Qualcomm.h"
#include "BBMgr_QualcommEFS.h"
#include "BBMgr_QualcommMPF.h"
#include "BBMgr_QualcommMPF_21.h"
#include "BBMgr_Skip.h"
#include "bbt/BBMgr_BBM_GXO.h"
#include "bbt/BBMgr_MP_BBT_with_12BitECC.h"
#include "bbt/BBMgr_NewSTO.h"
#include "bbt/BBMgr_MTK6516.h"
#include "bbt/BBMgr_Reserve_BBT.h"
#include "bbt/BBMgr_SONY_MPF_BBT2.h"
#include "bbt/BBMgr_ST_SKIP_BBT.h"
#include "bbt/BBMgr_Skip_BBT.h"
#include "bbt/BBMgr_Skip_With_Block0_BBT.h"
#include "bbt/BBMgr_Skip_BBT_with_7ByteECC.h"
#include "bbt/BBMgr_Skip_MPF_BTSS.h"
#include "ffx-mtk/BBMgr_Datalight_v3.h"
#include "gmpf/BBMgr_GMPF_BCH24_45_ECC_BBT.h"
#include "gmpf/BBMgr_GMPF_MPC8313_ECC_BBT.h"
#include "gmpf/BBMgr_GMPF_NFC_IMX27_BBT.h"
#include "gmpf/BBMgr_GMPF_NFC_IMX28_BBT.h"
#include "gmpf/BBMgr_GMPF_NFC_IMX_ECC_BBT.h"
#include "gmpf/BBMgr_GMPF_Xilinx_ECC_BBT.h"
#include "gmpf/BBMgr_MPF_DaVinci_BBT.h"
#include "gmpf/BBMgr_GMPF_NFC_IMX25_BBT.h"
#include "gmpf/BBMgr_GMPF_NFC_IMX35_BBT.h"
#include "gmpf/BBMgr_NFC_GMPF_LinBBT.h"
#include "ffx-mtk/BBMgr_Datalight_v41.h"
#include "ffx-mtk/BBMgr_Datalight_v41_OMAP.h"
#include "bbt/BBMgr_SG_BBT.h"
#include "bbt/BBMgr_SG_BBT_MPF.h"
#include "bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.h"
#include "bbt/BBMgr_Skip_SG_BBT_MPF_BCH4.h"
#include "bbt/BBMgr_Skip_SG_BBT_MPF_BCH8.h"
#include "bbt/BBMgr_Skip_SG_BBT_MPF_V2.h"
#include "bbt/BBMgr_Skip_SG_BBT_MPF_V2_2PBBT.h"
#include "gmpf/BBMgr_L5000_MPF_BBT.h"
#include "mpf/BBMgr_BH200_Broadcom.h"
#include "mpf/BBMgr_H4XX_UBIFS.h"
#include "mpf/BBMgr_HUMAXUBI.h"
#include "mpf/BBMgr_HarmanMPF.h"
#include "mpf/BBMgr_HarmanMPF_V2.h"
#include "mpf/BBMgr_HumaxHDRMPF.h"
#include "mpf/BBMgr_MBBS_MPF.h"
#include "mpf/BBMgr_MBBS_MPF_BCH4.h"
#include "mpf/BBMgr_IP8855E_MICRON_UBI.h"
#include "mpf/BBMgr_InfinionMPF.h"
#include "mpf/BBMgr_MPF_DaVinci.h"
#include "mpf/BBMgr_MPF_IECC.h"
#include "mpf/BBMgr_MPF_MECC.h"
#include "mpf/BBMgr_MPF_Uboot.h"
#include "mpf/BBMgr_Marvell.h"
#include "mpf/BBMgr_MarvellMPF.h"
#include "mpf/BBMgr_NFC_ECC_Multiple_Parition.h"
#include "mpf/BBMgr_QMP_spBBM.h"
#include "mpf/BBMgr_MTK_MTD_MP.h"
#include "mpf/BBMgr_MixedStyleMPF.h"
#include "mpf/BBMgr_Mixed_MM2012.h"
#include "mpf/BBMgr_NC_L300_04.h"
#include "mpf/BBMgr_Palm_MultiPartition.h"
#include "mpf/BBMgr_QMP_BRCM_ECC.h"
#include "mpf/BBMgr_QMP_v21_En_with_BB_Limitation.h"
#include "mpf/BBMgr_Qualcomm6280EFS.h"
#include "mpf/BBMgr_QualcommMPF_21_FX4.h"
#include "mpf/BBMgr_QualcommMPF_21_MaxBB.h"
#include "mpf/BBMgr_QualcommMultiFormat_21.h"
#include "mpf/BBMgr_QualcommSkipEFS.h"
#include "mpf/BBMgr_SkipMPF_MLC.h"
#include "mpf/BBMgr_Skip_BCH4.h"
#include "mpf/BBMgr_Skip_ECC_BL.h"
#include "mpf/BBMgr_Skip_MPF_OMAP.h"
#include "mpf/BBMgr_Skip_MixedECC.h"
#include "mpf/BBMgr_Skip_With_3ByteSAMECC.h"
#include "mpf/BBMgr_TD_HIFFS.h"
#include "mpf/BBMgr_UBIFSMPF.h"
#include "mpf/BBMgr_Visteon.h"
#include "mpf/BBMgr_Visteon_UBI.h"
#include "skip/BBMgrFS.h"
#include "skip/BBMgr_BootAreaPool.h"
#include "skip/BBMgr_MODE4.h"
#include "skip/BBMgr_MODE5.h"
#include "skip/BBMgr_OwnLoopSkip.h"
#include "skip/BBMgr_PhoenixSkipType.h"
#include "skip/BBMgr_ReadBack.h"
#include "skip/BBMgr_SkipMPF.h"
#include "skip/BBMgr_Skip_Avaya.h"
#include "skip/BBMgr_Skip_Partition_Table.h"
#include "skip/BBMgr_Skip_SNS.h"
#include "skip/BBMgr_SkipMPF_No_OMAP.h"
#include "skip/BBMgr_SkipMPF_OMAP.h"
#include "skip/BBMgr_SkipMPF_V21.h"
#include "skip/BBMgr_Skip_HCC_EFFS.h"
#include "skip/BBMgr_Skip_PalmOne.h"
#include "skip/BBMgr_XLoader_Skip.h"
#include "skip/BBMgr_ZoneSkip.h"
#include "skip/BBMgr_SamMS.h"
#include "skip/BBMgr_Segger_StorageLayer.h"
#include "skip/BBMgr_Ship_With_Segger_Emfile.h"
#include "skip/BBMgr_Skip_BCH24EC.h"
#include "skip/BBMgr_Skip_DPS.h"
#include "skip/BBMgr_Voicemate2.h"
#include "skip/BBMgr_Voicemate2_1.h"
#include "skip/BBMgr_SKIP_OMAP4FX7500.h"
#include "skip/BBMgr_Skip_with_Check_image_ECC.h"
#include "skip/BBMgr_Block0OnlyType.h"
#include "skip/BBMgr_Skip_With_ReedSolomonECC.h"
#include "skip/BBMgr_Skip_MTK8636.h"

namespace bbm {

const std::vector<SchemeRow>& SchemeRows()
{
    static const std::vector<SchemeRow> rows = {
        {0, "None", &typeid(BBMgr_None), {}},
        {1, "Skip Bad Blocks", &typeid(BBMgr_Skip), {}},
        {6, "Qualcomm MSM6100 style", &typeid(BBMgr_Qualcomm), {}},
        {9, "Qualcomm MSM6100 EFS style", &typeid(BBMgr_QualcommEFS), {}},
        {11, "File System style", &typeid(BBMgrFS), {}},
        {16, "Samsung Windows CE style", &typeid(BBMgr_SamMS), {}},
        {21, "1000 Logical Block Skip", &typeid(BBMgr_1000_Logical_Block_Skip), {}},
        {23, "Thales Navigation Skip", &typeid(BBMgr_Thales_Nav_Skip), {}},
        {26, "Qualcomm Multiple Partition style", &typeid(BBMgr_QualcommMPF), {}},
        {39, "Skip PalmOne", &typeid(BBMgr_Skip_PalmOne), {}},
        {43, "Qualcomm MSM EFS Skip", &typeid(BBMgr_QualcommSkipEFS), {}},
        {51, "Voicemate2", &typeid(BBMgr_Voicemate2), {}},
        {53, "Techsonic Mode4 style", &typeid(BBMgr_MODE4), {}},
        {54, "1000 Logical Block Skip 2.0", &typeid(BBMgr_2_1000_LogBlock_Skip), {}},
        {56, "Qualcomm MSM6280 EFS style", &typeid(BBMgr_Qualcomm6280EFS), {}},
        {60, "Skip with Specail Bad Block Mark", &typeid(BBMgr_Skip_BBMark), {}},
        {65, "Voicemate2", &typeid(BBMgr_Voicemate2_1), {}},
        {66, "Skip with Partition style", &typeid(BBMgr_SkipMPF), {}},
        {72, "Techsonic Mode5 style", &typeid(BBMgr_MODE5), {}},
        {76, "Datalight FlashFX Pro 3.0", &typeid(BBMgrDatalight_v3), {}},
        {84, "Skip with DPS", &typeid(BBMgr_Skip_DPS), {}},
        {86, "BroadCom XOR Remapping", &typeid(BBMgr_BH200_Broadcom), {}},
        {88, "Skip_Inventec", &typeid(BBMgr_Skip_Inventec), {}},
        {93, "Palm MultiPartition", &typeid(BBMgr_PalmMP), {}},
        {94, "Skip with Required Good Blocks", &typeid(BBMgr_Skip_RGB), {}},
        {98, "Skip Bad Blocks for MLC", &typeid(BBMgr_Skip_MLC), {}},
        {105, "Marvell File System", &typeid(BBMgr_Marvell), {}},
        {107, "Skip Bad Blocks within PrivateArea", &typeid(BBMgr_Skip_PRA), {}},
        {114, "X-Loader Skip", &typeid(BBMgr_XLoader_Skip), {}},
        {115, "Qualcomm Multiple Partition v2.1", &typeid(BBMgr_QualcommMPF_21), {}},
        {116, "Generic Multiple Partition", &typeid(BBMgr_GenericMPF), {}},
        {117, "L5000 Multiple Partition style", &typeid(BBMgr_L5000_MPF_BBT), {}},
        {120, "Skip with Partition style", &typeid(BBMgr_SkipMPF_OMAP), {}},
        {127, "PAN No Map style", &typeid(BBMgrPAN_No_Map), {}},
        {129, "NFC MPF", &typeid(BBMgr_NFC_ECC_Multiple_Parition), {}},
        {136, "Infinion Multiple Partitions style", &typeid(BBMgr_InfinionMPF), {}},
        {138, "Skip bad blocks MLC2", &typeid(BBMgr_Skip_MLC2), {}},
        {139, "Skip bad blocks MLC3", &typeid(BBMgr_Skip_MLC3), {}},
        {140, "BBM_ReadBack", &typeid(BBMgr_ReadBack), {}},
        {146, "EMP File System for SDKR2A", &typeid(BBMgr_EMP_SDKR2A), {}},
        {149, "Skip with Partition style", &typeid(BBMgr_SkipMPF_No_OMAP), {}},
        {150, "Magellan Navigation large blocks", &typeid(BBMgr_Magellan_Nav_Skip), {}},
        {153, "Multiple Parition Skip for MLC", &typeid(BBMgr_SkipMPF_MLC), {}},
        {154, "Humax Multiple Partition style", &typeid(BBMgr_HumaxHDRMPF), {}},
        {156, "Mixed style Multiple Partition", &typeid(BBMgr_MixedStyleMPF), {}},
        {160, "Multi-Partition w NFC an BBT", &typeid(BBMgr_NFC_GMPF_LinBBT), {}},
        {166, "Skip HCC EFFS", &typeid(BBMgr_Skip_HCC_EFFS), {}},
        {167, "Harman Multiple Partition V2.1", &typeid(BBMgr_QualcommMPF), {}},
        {169, "PAN No Map Config style", &typeid(BBMgrPAN_No_Map_Config), {}},
        {173, "Generic MPF NFC_IMX_ECC & BBT", &typeid(BBMgr_GMPF_NFC_IMX_ECC_BBT), {}},
        {176, "Skip bad blocks MLC4", &typeid(BBMgr_Skip_MLC4), {}},
        {181, "Skip with Atmel BBM Largepage", &typeid(BBMgr_Skip), {}},
        {182, "NComputing L300 0.4", &typeid(BBMgr_NC_L300_04), {}},
        {183, "Skip in Partitions with Table", &typeid(BBMgr_Skip_Partition_Table), {}},
        {184, "Multiple Partition Uboot", &typeid(BBMgr_MPF_Uboot), {}},
        {186, "Skip bad blocks MLC5", &typeid(BBMgr_Skip_MLC5), {}},
        {190, "Harman Multiple Partition style", &typeid(BBMgr_HarmanMPF), {}},
        {192, "Skip With Monahans ECC", &typeid(BBMgr_Skip_Monahans_ECC), {}},
        {203, "Mixed style Multiple Partition", &typeid(BBMgr_PhoenixSkipType), {}},
        {209, "Block 0 Only", &typeid(BBMgr_Block0OnlyType), {}},
        {210, "Datalight FlashFX Pro 4.1", &typeid(BBMgrDatalight_v41), {}},
        {212, "FlashFX Pro 4.1 with OMAP", &typeid(BBMgrDatalight_v41_OMAP), {}},
        {213, "MTK_MTD_MP", &typeid(BBMgr_MTK_MTD_MP), {}},
        {214, "MTK_MTD_MP", &typeid(BBMgr_TD_HIFFS), {}},
        {215, "Skip with Partition V21 style", &typeid(BBMgr_SkipMPF_V21), {}},
        {217, "Qualcomm Multiple Partition style", &typeid(BBMgr_Skip_MPF_OMAP), {}},
        {219, "QMP with Special BB Mark", &typeid(BBMgr_QMP_spBBM), {}},
        {220, "Generic MPF NFC BBT ECC", &typeid(BBMgr_GMPF_NFC_IMX35_BBT), {}},
        {221, "Harman Multiple Partition V2 style", &typeid(BBMgr_HarmanMPF_V2), {}},
        {227, "Skip_SG_BBT", &typeid(BBMgr_SG_BBT), {}},
        {228, "SKIP OMAP4FX7500", &typeid(BBMgr_SKIP_OMAP4FX7500), {}},
        {231, "QMP with BRCM ECC", &typeid(BBMgr_QMP_BRCM_ECC), {}},
        {234, "MPF MECC", &typeid(BBMgr_MPF_MECC), {}},
        {237, "Skip MPF BTSS", &typeid(BBMgr_MPF_BTTS), {}},
        {238, "MTK Android Nand Writer 6516", &typeid(BBMgr_MTK6516), {}},
        {242, "Skip With ReedSolomonECC", &typeid(BBMgr_Skip_With_ReedSolomonECC), {}},
        {243, "Multi bad block scheme multi partition style", &typeid(BBMgr_MBBS_MPF), {}},
        {244, "Skip_SG_BBT_MPF", &typeid(BBMgr_SG_BBT_MPF), {}},
        {247, "Skip BBT", &typeid(BBMgr_Skip_BBT), {}},
        {249, "Multi bad block scheme multi partition style", &typeid(BBMgr_MBBS_MPF_BCH4), {}},
        {250, "HUMAX UBI Style", &typeid(BBMgr_HUMAXUBI), {}},
        {251, "Skip BCH24-EC", &typeid(BBMgr_Skip_BCH24EC), {}},
        {252, "Generic MPF NFC IMX25 BBT", &typeid(BBMgr_GMPF_NFC_IMX25_BBT), {}},
        {253, "HUMAX IP8855E Ubi Style", &typeid(BBMgr_IP8855E_MICRON_UBI), {}},
        {254, "Skip with Check image ECC", &typeid(BBMgr_Skip_with_Check_image_ECC), {}},
        {256, "Harman Multiple Partition V3 Qoros", &typeid(BBMgr_QualcommMPF), {}},
        {257, "MPF IECC", &typeid(BBMgr_MPF_IECC), {}},
        {259, "Skip with mixed ECC", &typeid(BBMgr_Skip_MixedECC), {}},
        {260, "H4XX UBIFS Style", &typeid(BBMgr_H4XX_UBIFS), {}},
        {261, "Skip ECC BL", &typeid(BBMgr_Skip_ECC_BL), {}},
        {265, "BBM_Visteon", &typeid(BBMgr_Visteon), {}},
        {266, "QMP v2.1 Enhance", &typeid(BBMgr_QualcommMPF_21), {}},
        {267, "Skip Avaya", &typeid(BBMgr_Skip_Avaya), {}},
        {269, "Skip SNS", &typeid(BBMgr_Skip_SNS), {}},
        {270, "Generic MPF IMX27 BBT", &typeid(BBMgr_GMPF_NFC_IMX27_BBT), {}},
        {272, "Skip SG BBT MPF V2", &typeid(BBMgr_Skip_SG_BBT_MPF_V2), {}},
        {273, "None_IgnoreBB", &typeid(BBMgr_None_IgnoreBB), {}},
        {276, "BBM_Visteon_UBI", &typeid(BBMgr_Visteon_UBI), {}},
        {278, "Skip With 3 ByteECC", &typeid(BBMgr_Skip), {}},
        {279, "Qualcomm V2.1 FlashFXPro 4", &typeid(BBMgr_QualcommMPF_21_FX4), {}},
        {281, "Generic MPF NFC IMX28 BBT", &typeid(BBMgr_GMPF_NFC_IMX28_BBT), {}},
        {282, "UBIFS Multiple Partition Style", &typeid(BBMgr_UBIFSMPF), {}},
        {283, "Marvell Multiple Partition style", &typeid(MarvellMPF), {}},
        {284, "MPF - Davinci", &typeid(BBMgr_MPF_DaVinci), {}},
        {285, "ST Skip Bad Blocks", &typeid(BBMgr_ST_SKIP_BBT), {}},
        {286, "BBM_Reserve_BBT", &typeid(BBMgr_Reserve_BBT), {}},
        {287, "BBM Mixed MM2012", &typeid(BBMgr_Mixed_MM2012), {}},
        {289, "Generic MPF NFC BBT ECC", &typeid(BBMgr_GMPF_Xilinx_ECC_BBT), {}},
        {290, "Skip MTK8636", &typeid(BBMgr_Skip_MTK8636), {}},
        {291, "Generic MPF NFC BBT ECC", &typeid(BBMgr_GMPF_MPC8313_ECC_BBT), {}},
        {292, "Harman Multiple Partition v4", &typeid(BBMgr_QualcommMPF), {}},
        {293, "QMP with Partial OOB Region", &typeid(BBMgr_QualcommMPF_21), {}},
        {294, "Harman Multiple Partition v4.1", &typeid(BBMgr_QualcommMPF), {}},
        {295, "Skip With 3ByteSAMECC", &typeid(BBMgr_Skip_With_3ByteSAMECC), {}},
        {296, "MP with MX6 BCH ECC", &typeid(BBMgr_QualcommMPF), {}},
        {298, "QMP v21 En with BB Limitation", &typeid(BBMgr_QMP_v21_En_with_BB_Limitation), {}},
        {299, "Skip Bad Blocks with ECC", &typeid(BBMgr_Skip), {}},
        {300, "BBM GXO", &typeid(BBMgr_BBM_GXO), {}},
        {302, "MP BBT with 12BitECC", &typeid(BBMgr_MP_BBT_with_12BitECC), {}},
        {303, "Skip SG BBT MPF V2 2PBBT", &typeid(BBMgr_Skip_SG_BBT_MPF_V2_2PBBT), {}},
        {304, "Generic MPF NFC BBT ECC", &typeid(BBMgr_GMPF_BCH24_45_ECC_BBT), {}},
        {305, "Skip BBT With 7ByteECC", &typeid(BBMgr_SkipWithBBT7ByteECC), {}},
        {306, "Qualcomm Multi PartFormat 2.1", &typeid(BBMgr_QualcommMultiFormat_21), {}},
        {307, "Skip With Block0 BBT", &typeid(BBMgr_Skip_With_Block0_BBT), {}},
        {308, "SONY Multiple Partition style", &typeid(BBMgr_SONY_MPF_BBT2), {}},
        {309, "Skip SG BBT MPF BCH4", &typeid(BBMgr_Skip_SG_BBT_MPF_BCH4), {}},
        {310, "Skip with Segger StorageLayer", &typeid(BBMgr_Segger_StorageLayer), {}},
        {311, "Skip BCH4", &typeid(BBMgr_Skip_BCH4), {}},
        {313, "NewSTO MP With BBT", &typeid(BBMgr_NewSTO), {}},
        {314, "Skip SG BBT MPF BCH8", &typeid(BBMgr_Skip_SG_BBT_MPF_BCH8), {}},
        {315, "Skip BB With Hamming Ecc", &typeid(BBMgr_Skip), {}},
        {316, "QMP v2.1 with Max Bad Blocks", &typeid(BBMgr_QualcommMPF_21_MaxBB), {}},
        {317, "Skip with Segger Emfile", &typeid(BBMgr_Ship_With_Segger_Emfile), {}},
        {318, "MPF DavinCi with Bbt", &typeid(BBMgr_MPF_DaVinci_BBT), {}},
        {319, "Skip BBT MPF BCH18 STM", &typeid(BBMgr_Skip_BBT_MPF_BCH18_STM), {}},
    };
    return rows;
}

std::string SchemeRowName(const SchemeRow& r)
{
    return testcommon::TestName("Id" + std::to_string(r.id) + " " + r.name);
}

void PrintTo(const SchemeRow& r, std::ostream* os)
{
    *os << r.id << " \"" << r.name << "\"";
}

} // namespace bbm
