// The record of core's calls shared between its files.
#pragma once

#include "host/standin.h"

StandInCoreRecord& CoreRecord();
