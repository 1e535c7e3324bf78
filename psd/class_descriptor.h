// The module's one class descriptor.
#pragma once

#include "host/classdesc.h"

ClassDescriptor* PsdDescriptor();
