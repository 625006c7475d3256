// File pickers over QFileDialog, with the filter list, the proposed file and
// the answer in the program's path form.
#include "gui.h"

#include "platform/commdlg.h"
#include "platform/file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <vector>

namespace {
// Set by PlatformSetFilePickerHook. While non-null, Pick hands every request to the hook instead
// of showing a dialog.
PlatformFilePickerHook g_hook = nullptr;
// Reset to zero at the start of each Pick and set by Answer when the path does not fit;
// CommDlgExtendedError returns it.
DWORD t_error = 0; // read after the picker returned, from any thread

// The filter pairs as Qt name filters ("DESCRIPTION (*.A *.B)").
QStringList Filters(LPCTSTR list) {
  // The list is pairs of NUL-terminated strings, ended by an empty string; a description with no
  // pattern after it ends the walk. Example: "Text", "*.txt;*.LOG" gives "Text (*.txt *.TXT *.LOG
  // *.log)".
  QStringList out;
  if (!list) return out;
  const TCHAR *p = list;
  while (*p) {
    std::wstring desc = p;
    p += desc.size() + 1;
    if (!*p) break;
    std::wstring pattern = p;
    p += pattern.size() + 1;
    QString pats = ToQString(pattern);
    pats.replace(';', ' ');
    // Patterns match either case, as on the program's home system.
    QStringList both;
    for (const QString &one : pats.split(' ', Qt::SkipEmptyParts)) {
      both << one;
      if (one.toLower() != one) both << one.toLower();
      if (one.toUpper() != one) both << one.toUpper();
    }
    QString d = ToQString(desc);
    // The description's parentheses become brackets so they are not read as part of the pattern
    // list.
    d.replace('(', '[').replace(')', ']');
    out << d + " (" + both.join(' ') + ")";
  }
  return out;
}

// Writes the answer into the record: full path in the program's form.
BOOL Answer(LPOPENFILENAME ofn, const QString &native) {
  // The path must fit with its terminating NUL, so a 10-character path needs nMaxFile of at least
  // 11.
  std::wstring path = PlatformProgramPath(native.toStdString());
  if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
    t_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  wmemcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  size_t slash = path.find_last_of(L"/\\");
  // nFileOffset points just past the last slash or backslash. nFileExtension points past the last
  // dot of the file name, or is 0 when the name has no dot. Example: "C:\a\b.txt" gives offset 5
  // and extension 7; "a.b\c" gives extension 0.
  size_t file = slash == std::wstring::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of(L'.');
  ofn->nFileOffset = (WORD)file;
  ofn->nFileExtension = (WORD)(dot != std::wstring::npos && dot > file ? dot + 1 : 0);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::wstring title = path.substr(file);
    // The title is cut to fit nMaxFileTitle with its NUL instead of failing.
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    wmemcpy(ofn->lpstrFileTitle, title.c_str(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

// Runs one open or save request through the hook or a Qt dialog, then writes the chosen path and
// filter index back into ofn.
BOOL Pick(LPOPENFILENAME ofn, bool save) {
  t_error = 0;
  if (!ofn) return FALSE;
  if (g_hook) {
    // The hook answers into a roomy copy; the size check is the picker's own.
    std::vector<TCHAR> room(4096, 0);
    if (ofn->lpstrFile) wcsncpy(room.data(), ofn->lpstrFile, room.size() - 1);
    OPENFILENAME copy = *ofn;
    copy.lpstrFile = room.data();
    copy.nMaxFile = (DWORD)room.size();
    // A false from the hook counts as a cancel, and ofn is left unchanged.
    if (!g_hook(&copy, save ? TRUE : FALSE)) return FALSE;
    ofn->nFilterIndex = copy.nFilterIndex;
    // The hook gives a path in either form; hand it back in the program's form.
    return Answer(ofn, QString::fromStdString(PlatformNativePath(room.data())));
  }
  QString proposed = ofn->lpstrFile ? QString::fromStdString(PlatformNativePath(ofn->lpstrFile)) : QString();
  QString start_dir = ofn->lpstrInitialDir ? QString::fromStdString(PlatformNativePath(ofn->lpstrInitialDir)) : QString();
  QFileInfo info(proposed);
  // A proposed name is resolved against the initial directory. Either one alone is used as given.
  QString start = proposed.isEmpty() ? start_dir : (start_dir.isEmpty() ? proposed : QDir(start_dir).filePath(proposed));
  // The dialog's parent is the owner's top-level Qt window, or none when the owner has no widget.
  QFileDialog dialog(Win(ofn->hwndOwner) && Win(ofn->hwndOwner)->frame ? Win(ofn->hwndOwner)->frame->window() : nullptr);
  dialog.setWindowTitle(ofn->lpstrTitle ? ToQString(ofn->lpstrTitle) : QString(save ? "Save As" : "Open"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (!(ofn->Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters = Filters(ofn->lpstrFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // nFilterIndex is 1-based, and 0 selects the first filter. An index past the end leaves Qt's
    // choice.
    int index = ofn->nFilterIndex > 0 ? (int)ofn->nFilterIndex - 1 : 0;
    if (index < filters.size()) dialog.selectNameFilter(filters[index]);
  }
  if (ofn->lpstrDefExt) dialog.setDefaultSuffix(ToQString(ofn->lpstrDefExt));
  if (!start.isEmpty()) {
    QFileInfo s(start);
    if (s.isDir()) dialog.setDirectory(start);
    else {
      if (!s.path().isEmpty()) dialog.setDirectory(s.path());
      dialog.selectFile(s.fileName());
    }
  }
  int result;
  {
    ForeignLoop foreign;
    // exec runs a nested event loop; the ForeignLoop object lives exactly as long as that loop.
    result = dialog.exec();
  }
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
  int chosen = filters.indexOf(dialog.selectedNameFilter());
  // The filter the user ended on is written back 1-based.
  if (chosen >= 0) ofn->nFilterIndex = (DWORD)chosen + 1;
  return Answer(ofn, dialog.selectedFiles().first());
}
} // namespace

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
  BOOL r = FALSE;
  // Pick runs through RunOnGui, and r is read only after RunOnGui returns.
  RunOnGui([&] { r = Pick(ofn, false); });
  return r;
}

BOOL GetSaveFileName(LPOPENFILENAME ofn) {
  BOOL r = FALSE;
  RunOnGui([&] { r = Pick(ofn, true); });
  return r;
}

DWORD CommDlgExtendedError(void) { return t_error; }

// Returns the previous hook so a caller can put it back; passing null brings the dialog back.
PlatformFilePickerHook PlatformSetFilePickerHook(PlatformFilePickerHook hook) {
  PlatformFilePickerHook old = g_hook;
  g_hook = hook;
  return old;
}
