// Registers ID 296, "MP with MX6 BCH ECC", for the partition scheme: the object built is a BBMgr_QualcommMPF
// and behaves exactly as scheme 26.
#include "BBMgr_QualcommMPF.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(296, "MP with MX6 BCH ECC", BBMgr_MP_with_MX6BCH_ECC, BBMgr_QualcommMPF);
