// The C runtime headers ask for the source annotation macros; none are used.
#pragma once
