// Planted fault: cdplayer/ reads the database itself instead of asking SystemServices.
#include "cdplayer/entries.h"
#include "profile/profile_reader.h"
