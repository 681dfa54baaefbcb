// Registers ID 167, "Harman Multiple Partition V2.1", for the partition scheme: the object built is a BBMgr_QualcommMPF
// and behaves exactly as scheme 26.
#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(167, "Harman Multiple Partition V2.1", BBMgr_HarmanMPF_V21, BBMgr_QualcommMPF);
