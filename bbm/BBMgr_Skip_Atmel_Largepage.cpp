// Registers ID 181, "Skip with Atmel BBM Largepage", for the plain skip scheme: the object built is a BBMgr_Skip
// and behaves exactly as scheme 1.
#include "BBMgr_Skip.h"
#include "BBSchemeRegister.h"

BB_SCHEME_REGISTER(181, "Skip with Atmel BBM Largepage", BBMgr_Skip_Atmel_Largepage, BBMgr_Skip);
