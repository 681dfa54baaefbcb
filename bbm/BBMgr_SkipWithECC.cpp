// Registers ID 299, "Skip Bad Blocks with ECC", for the plain skip scheme: the object built is a BBMgr_Skip
// and behaves exactly as scheme 1.
#include "BBMgr_Skip.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(299, "Skip Bad Blocks with ECC", BBMgr_SkipWithECC, BBMgr_Skip);
