#include "StampSettings.h"
