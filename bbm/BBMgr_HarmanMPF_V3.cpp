// Registers ID 256, "Harman Multiple Partition V3 Qoros", for the partition scheme: the object built is a BBMgr_QualcommMPF
// and behaves exactly as scheme 26.
#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(256, "Harman Multiple Partition V3 Qoros", BBMgr_HarmanMPF_V3, BBMgr_QualcommMPF);
