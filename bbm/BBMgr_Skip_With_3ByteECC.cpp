// Registers ID 278, "Skip With 3 ByteECC", for the plain skip scheme: the object built is a BBMgr_Skip
// and behaves exactly as scheme 1.
#include "BBMgr_Skip.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(278, "Skip With 3 ByteECC", BBMgr_Skip_With_3ByteECC, BBMgr_Skip);
