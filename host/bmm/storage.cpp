#include "host/standin.h"
