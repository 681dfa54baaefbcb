// Registers ID 294, "Harman Multiple Partition v4.1", for the partition scheme: the object built is a BBMgr_QualcommMPF
// and behaves exactly as scheme 26.
#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(294, "Harman Multiple Partition v4.1", BBMgr_HarmanMPF_V41, BBMgr_QualcommMPF);
