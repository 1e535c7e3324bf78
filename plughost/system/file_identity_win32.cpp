#include <cstring>

#include "platform/win.h"
#include "system/file_identity.h"
#include "system/system_io.h"

namespace {

constexpr int kFileId = 1;     // FILE_ID_INFO: the volume's 64-bit serial, a 128-bit ID
constexpr int kFileIndex = 2;  // BY_HANDLE_FILE_INFORMATION: a 32-bit serial, a 64-bit index

bool IdentifyHandle(HANDLE handle, FileIdentity* identity) {
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity->form = kFileId;
    identity->volume = id.VolumeSerialNumber;
    std::memcpy(&identity->low, id.FileId.Identifier, sizeof identity->low);
    std::memcpy(&identity->high, id.FileId.Identifier + sizeof identity->low, sizeof identity->high);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(handle, &data)) return false;
  identity->form = kFileIndex;
  identity->volume = data.dwVolumeSerialNumber;
  identity->high = 0;
  identity->low = (static_cast<unsigned long long>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  return true;
}

// The file or folder at `path`, opened only to be asked what it is: any
// other program's use of it allows that, and a link leads to its target.
bool IdentifyWide(const std::wstring& path, FileIdentity* identity) {
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentifyHandle(handle, identity);
  CloseHandle(handle);
  return known;
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// The folder part of a full path, its root keeping the separator ("C:\").
std::wstring FolderPart(const std::wstring& full, size_t slash) {
  const bool root = slash == 0 || full[slash - 1] == L':';
  return full.substr(0, root ? slash + 1 : slash);
}

}  // namespace

bool IdentifyFile(const std::string& path, FileIdentity* identity) {
  return path != "-" && !path.empty() && IdentifyWide(SystemPath(path), identity);
}

bool SameMissingName(const std::string& a, const std::string& b) {
  const std::wstring first = FullSystemPath(SystemPath(a));
  const std::wstring second = FullSystemPath(SystemPath(b));
  const size_t firstSlash = first.find_last_of(L"\\/");
  const size_t secondSlash = second.find_last_of(L"\\/");
  if (firstSlash == std::wstring::npos || secondSlash == std::wstring::npos)
    return SameNameIgnoringCase(first, second);
  if (!SameNameIgnoringCase(first.substr(firstSlash + 1), second.substr(secondSlash + 1))) return false;
  const std::wstring firstFolder = FolderPart(first, firstSlash);
  const std::wstring secondFolder = FolderPart(second, secondSlash);
  FileIdentity one, other;
  if (IdentifyWide(firstFolder, &one) && IdentifyWide(secondFolder, &other)) return one == other;
  return SameNameIgnoringCase(firstFolder, secondFolder);
}
