// Prints the text of the message box on the screen in UTF-8, read from the
// box's own text control: X cannot read it, and wine's trace of window texts
// cuts a long one short and writes its letters as escapes. Status 1 when no
// box is up.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The text control that MessageBox makes holds this id.
const int TextId = 0xFFFF;

BOOL CALLBACK Look(HWND window, LPARAM found) {
  wchar_t name[16];
  if (!IsWindowVisible(window) || !GetClassNameW(window, name, 16) || wcscmp(name, L"#32770") != 0)
    return TRUE;
  HWND text = GetDlgItem(window, TextId);
  if (!text) return TRUE;
  int length = GetWindowTextLengthW(text);
  std::wstring wide(length + 1, L'\0');
  wide.resize(GetWindowTextW(text, &wide[0], length + 1));
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
  std::string utf8(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), &utf8[0], n, NULL, NULL);
  fwrite(utf8.data(), 1, utf8.size(), stdout);
  fputc('\n', stdout);
  *(bool *)found = true;
  return FALSE;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  bool found = false;
  EnumWindows(Look, (LPARAM)&found);
  return found ? 0 : 1;
}
