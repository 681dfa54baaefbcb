// Registers ID 292, "Harman Multiple Partition v4", for the partition scheme: the object built is a BBMgr_QualcommMPF
// and behaves exactly as scheme 26.
#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(292, "Harman Multiple Partition v4", BBMgr_HarmanMPF_V4, BBMgr_QualcommMPF);
