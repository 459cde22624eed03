#pragma once
// Files, folders and the desktop's shell: whole-file reads and writes, folder
// and temporary names, file tests, lists and masks, copies, opening documents,
// the trash, image shrinking, the single-instance guard and the process list.
// Core code raises AppError on failures that the caller must know of; windows
// decide what to show. Whole-file text routines work on Windows-1252 ("ANSI")
// text, as the older data files they serve do.

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QImage>
#include <QString>

#include <functional>

// Attribute filters of ListFiles.
constexpr int faDirectory = 16;
constexpr int faNormal = 128;

// ---- Folders and names ----

// The program's folder, which is also its data root, with a trailing "/".
// The executable's folder unless the program was started on another data root.
QString ExeFolder();
void SetDataRootFolder(const QString& folder);
// The data root's file named after the executable with the extension given
// (".INI", ".LOG"): the application INI file and the default log file.
QString AppFileWithExtension(const QString& extension);
QString AppIniFileName();

QString IncludeSlash(const QString& path);
// The system's temporary folder (the program's folder when there is none), with a trailing "/".
QString TempFolder();
// A new, empty, uniquely named file in TempFolder, named "zzz...".
QString TempFileName();

// Shell special-folder numbers that SpecialFolderPath knows.
namespace SpecialFolder {
constexpr int Desktop = 0;
constexpr int Documents = 5;
constexpr int Music = 13;
constexpr int Videos = 14;
constexpr int DesktopDirectory = 16;
constexpr int Fonts = 20;
constexpr int AppData = 26;
constexpr int LocalAppData = 28;
constexpr int CommonAppData = 35;
constexpr int Pictures = 39;
}
// The folder's path; the current folder for a number it does not know.
QString SpecialFolderPath(int folder);

// The file name without folder and extension.
QString FileNameOnly(const QString& path);
// True for a name that stays in the folder it is joined to: not empty, and
// without folder separators, a drive, ".." or control characters.
bool IsPlainFileName(const QString& name);
// The absolute path with every symbolic link of its existing part resolved
// (the rest kept as text); empty when a link leads nowhere.
QString ResolvedPath(const QString& path);
// True when the path, its links resolved, lies inside the folder (resolved too).
bool IsInsideFolder(const QString& folder, const QString& path);
// The folder's file of that name, for a name put together from settings or
// received text; empty when the name is not plain or the file, its links
// resolved, would lie outside the folder.
QString PlainFileInFolder(const QString& folder, const QString& name);
// As PlainFileInFolder, but when no file has exactly that name, the folder's
// file whose name differs only in letter case (a bank copied as "x.vm11b" is
// listed as a bank and must open as itself, not as a new empty file).
QString FileInFolderAnyCase(const QString& folder, const QString& name);
// Each of , \ / : * ¿ ? " < > | CR LF replaced by the replacement, or dropped when it is QChar(0).
QString CleanFileName(const QString& text, QChar replacement);
// The first name that does not exist: with a word, name_word1.ext, name_word2.ext ...;
// without, the name itself, then name (1).ext, name (2).ext ... (a bracketed
// group already ending the name is dropped first). A name without extension
// takes the counter at its end.
QString UniqueFileName(const QString& fileName, const QString& word);
// Informe.pdf becomes "Informe (2026-12-15 19-30-05).pdf" at that time.
QString TimestampedFileName(const QString& fileName);
QString TimestampedFileName(const QString& fileName, const QDateTime& at);
// Renames the file to its TimestampedFileName; a failure is ignored.
void RenameWithTimestamp(const QString& fileName);

// ---- Whole-file reads and writes ----

// The file's bytes as Windows-1252 text. Raises "ERROR FileToString: File Not exists: "name"".
QString FileToString(const QString& fileName);
// The file as lines (a byte order mark is honoured, Windows-1252 otherwise),
// each ending with CR LF. Raises "File not Found "name"".
QString LoadTextFile(const QString& fileName);
// The whole file. Raises "Error In FileToBytes. File Not Found: "name"".
QByteArray FileToBytes(const QString& fileName);
bool ReadFileBytes(const QString& fileName, QByteArray& bytes);
// Create or overwrite the file; errors raise.
bool BytesToFile(const QString& fileName, const QByteArray& bytes);
void StringToFile(const QString& fileName, const QString& text);

// ---- Owner-only files ----
// What the program keeps under the data root, and every backup it writes, is
// its owner's alone: files 0600, folders 0700.

// Makes the folder and every missing folder above it, each new one owner-only.
bool MakeOwnerOnlyPath(const QString& folder);
// Gives an existing file (0600) or folder (0700) owner-only access.
bool SetOwnerOnly(const QString& path);
// The same for a file open for writing (a QSaveFile's working copy, which
// keeps its access when committed).
bool SetOwnerOnly(QFileDevice& file);

// ---- File tests and facts ----

bool FileExistsNotEmpty(const QString& fileName);
// The size in bytes, measured read-only; -1 when the file cannot be opened.
qint64 FileSizeBytes(const QString& fileName);
// The size of the first entry matching the mask; -1 when none.
qint64 FileSizeOf(const QString& mask);
QDateTime FileDateTime(const QString& fileName);
bool FileIsLocked(const QString& fileName);
bool FileCanBeOpened(const QString& fileName);
bool FileIsReadable(const QString& fileName);
// a.b.c.d: the program's own version for the program file, "0.0.0.0" for any
// other file (there are no version resources here).
QString GetFileVersionText(const QString& fileName, bool productVersion);
// The version text of the file, or of the program when no name is given.
QString FileVersionStr(const QString& fileName = QString());

// ---- Lists, copies, deletes and the shell ----

// Names of the entries matching the mask, each followed by "|". With faDirectory
// only folders (never "." or ".."); otherwise files, and with nonEmptyOnly only
// those above 0 bytes.
QString ListFiles(const QString& mask, int attributeFilter, bool nonEmptyOnly);
QString ListFileNames(const QString& mask);
// Deletes every file matching the mask in the mask's folder; the progress
// callback, when given, receives each name. True when every match was deleted
// (matched folders are not deleted and make it false).
bool DeleteFilesMask(const QString& mask, const std::function<void(const QString&)>& progress = {});
// Copies a file (over an existing one), the files matching a mask, or a folder tree.
bool ShellCopy(const QString& source, const QString& target);
// Moves the path to the desktop's trash (deleted where there is none).
bool ShellDeleteToBin(const QString& path);
bool CopyFileKeepDate(const QString& source, const QString& target, bool overwrite, bool keepDate);
// Opens the file or link with its default program, or starts the program with
// the parameters as separate arguments. Above 32 means success; never raises.
// The show command is accepted for callers and has no effect here.
int ShellOpen(const QString& fileOrProgram, const QString& parameters, const QString& workingFolder, int showCommand);
void OpenDocument(const QString& fileOrLink);
void ShowInExplorer(const QString& fileName);

// ---- Images ----

// Scales the image down so that neither side exceeds maxSide (larger images
// only) and saves it: JPEG for ".JPG" and ".JPEG" targets, otherwise the
// format of the target's extension, BMP when that is unknown.
void ShrinkImageFile(const QString& source, const QString& target, int maxSide);
// Scales up or down to fit size x size; nothing when the source is missing.
// Unless keepNewDate, the target takes the source's modification time.
void FitImageFile(const QString& source, const QString& target, int size, bool keepNewDate);
void SaveBitmapAsJpeg(const QImage& image, const QString& fileName);

// ---- Processes ----

// The single-instance guard: takes a lock file named after the name (the
// application's name when empty) in the data root and keeps it for the life
// of the process. True when another running process holds it.
bool IsAlreadyRunning(const QString& name);
// Executable names of all running processes, each followed by "|".
QString ListProcesses();
