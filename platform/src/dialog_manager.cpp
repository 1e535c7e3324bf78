#include "platform/headless.h"
