#pragma once
// File names of banks, diets and their working copies.

#include <QString>

namespace BankFiles {

// The file is a diet file: its name ends with "VM11D", letter case ignored.
bool EsNombreDeDieta(const QString& path);

// The bank a diet names, as a file of the banks folder: only the file name is
// taken (a diet may not point outside the folder), it must end in ".VM11B"
// (letter case ignored) and may not be "." or "..". Empty when the name is not
// acceptable.
QString RutaBancoDeDieta(const QString& dirBancos, const QString& nombreEnLaDieta);

// The working copy of a file in the Temp folder: extra text, "_", a short
// digest of the file's full path (two files of the same name in different
// folders never share a copy), "_" and the file name.
QString RutaCopiaTemporal(const QString& dirTemp, const QString& extra, const QString& fichero);

} // namespace BankFiles
