// Registers ID 293, "QMP with Partial OOB Region", for the v2.1 partition scheme: the object built is a BBMgr_QualcommMPF_21
// and behaves exactly as scheme 115.
#include "BBMgr_QualcommMPF_21.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(293, "QMP with Partial OOB Region", BBMgr_QMP_with_Partial_OOB_Region, BBMgr_QualcommMPF_21);
