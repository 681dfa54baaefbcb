// Registers ID 315, "Skip BB With Hamming Ecc", for the plain skip scheme: the object built is a BBMgr_Skip
// and behaves exactly as scheme 1.
#include "BBMgr_Skip.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(315, "Skip BB With Hamming Ecc", BBMgr_Skip_BB_With_Hamming_Ecc, BBMgr_Skip);
