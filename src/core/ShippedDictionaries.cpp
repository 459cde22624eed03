#include "core/ShippedDictionaries.h"

#include "core/UnitModDic.h"

#include <QDir>
#include <QSaveFile>

namespace {

struct Entry
{
    const char* key;
    const char* castellano;
    const char* english;
};

// Day and month names by the keys TraFecha asks for (day 1 is Monday), and a
// few texts of the main window.
const Entry Entries[] = {
    {"DiaSem1", "Lunes", "Monday"},         {"DiaSem2", "Martes", "Tuesday"},
    {"DiaSem3", "Miércoles", "Wednesday"},  {"DiaSem4", "Jueves", "Thursday"},
    {"DiaSem5", "Viernes", "Friday"},       {"DiaSem6", "Sábado", "Saturday"},
    {"DiaSem7", "Domingo", "Sunday"},       {"DiaSemCorto1", "Lun.", "Mon"},
    {"DiaSemCorto2", "Mar.", "Tue"},        {"DiaSemCorto3", "Mié.", "Wed"},
    {"DiaSemCorto4", "Jue.", "Thu"},        {"DiaSemCorto5", "Vie.", "Fri"},
    {"DiaSemCorto6", "Sáb.", "Sat"},        {"DiaSemCorto7", "Dom.", "Sun"},
    {"StrMesLargo1", "Enero", "January"},   {"StrMesLargo2", "Febrero", "February"},
    {"StrMesLargo3", "Marzo", "March"},     {"StrMesLargo4", "Abril", "April"},
    {"StrMesLargo5", "Mayo", "May"},        {"StrMesLargo6", "Junio", "June"},
    {"StrMesLargo7", "Julio", "July"},      {"StrMesLargo8", "Agosto", "August"},
    {"StrMesLargo9", "Septiembre", "September"}, {"StrMesLargo10", "Octubre", "October"},
    {"StrMesLargo11", "Noviembre", "November"},  {"StrMesLargo12", "Diciembre", "December"},
    {"StrMesCorto1", "Ene.", "Jan"},        {"StrMesCorto2", "Feb.", "Feb"},
    {"StrMesCorto3", "Mar.", "Mar"},        {"StrMesCorto4", "Abr.", "Apr"},
    {"StrMesCorto5", "May.", "May"},        {"StrMesCorto6", "Jun.", "Jun"},
    {"StrMesCorto7", "Jul.", "Jul"},        {"StrMesCorto8", "Ago.", "Aug"},
    {"StrMesCorto9", "Sept.", "Sep"},       {"StrMesCorto10", "Oct.", "Oct"},
    {"StrMesCorto11", "Nov.", "Nov"},       {"StrMesCorto12", "Dic.", "Dec"},
    {"Menú", "Menú", "Menu"},               {"Cerrar", "Cerrar", "Close"},
    {"Guardar", "Guardar", "Save"},         {"Cancelar", "Cancelar", "Cancel"},
    {"Pacientes", "Pacientes", "Patients"}, {"Agenda", "Agenda", "Diary"},
    {"Dieta", "Dieta", "Diet"},             {"Idioma", "Idioma", "Language"},
};

} // namespace

QStringList ShippedLanguages()
{
    return {QStringLiteral("Castellano"), QStringLiteral("English")};
}

QStringList ShippedDictionaryEntries(const QString& idioma)
{
    const bool castellano = idioma == QLatin1String("Castellano");
    if (!castellano && idioma != QLatin1String("English"))
        return {};
    QStringList lines;
    for (const Entry& e : Entries)
        lines.append(QString::fromUtf8(e.key) + u'=' + QString::fromUtf8(castellano ? e.castellano : e.english));
    return lines;
}

bool WriteShippedDictionaries(const QString& folder)
{
    for (const QString& idioma : ShippedLanguages()) {
        QSaveFile file(QDir(folder).filePath(idioma + TModDic::FileExtension()));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(TModDic::BuildFile(ShippedDictionaryEntries(idioma)));
        if (!file.commit())
            return false;
    }
    return true;
}
