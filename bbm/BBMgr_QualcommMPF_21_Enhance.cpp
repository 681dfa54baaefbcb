// Registers ID 266, "QMP v2.1 Enhance", for the v2.1 partition scheme: the object built is a BBMgr_QualcommMPF_21
// and behaves exactly as scheme 115.
#include "BBMgr_QualcommMPF_21.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(266, "QMP v2.1 Enhance", BBMgr_QualcommMPF_21_Enhance, BBMgr_QualcommMPF_21);
