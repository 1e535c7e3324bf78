// The stand-in's bitmap manager: storages need nothing of it but its identity.
#pragma once

class BitmapManager {
 public:
  int unused = 0;
};
