/*
 * Supplies two fixed advice texts as HTML and keeps the practice's own sheets as RTF files in one
 * folder. Paths are built by Fichero, and an empty file counts as a free name for listing,
 * proposals, creation and renaming alike. Deleting or renaming a sheet empties its file and leaves
 * it in place. The functions that change files hand each changed path to the caller's callback
 * when one is set. NombreDePremisa turns typed text into a name; the functions that write use the
 * name they are given as it stands.
 */
#include "reports/AdviceSheets.h"

#include "core/Files.h"
#include "platform/richtext/RtfCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace dietreport {

namespace {

const char* const kHoja1 =
    "<b>La Dieta personalizada</b><br>"
    "La dieta que tiene en sus manos ha sido elaborada pensando solo en usted: en su edad, su actividad, sus gustos y su "
    "estado de salud. Es una dieta equilibrada, que reparte la energía del día entre varias comidas y aporta todos los "
    "nutrientes que su cuerpo necesita. Por eso no debe intercambiarla con otras personas ni cambiar las cantidades sin "
    "consultarlo.<br><br>"
    "<b>Las Dietas y la Salud</b><br>"
    "El exceso de peso no es solo una cuestión de imagen. La obesidad aumenta el riesgo de padecer hipertensión, diabetes, "
    "colesterol alto, enfermedades del corazón y problemas de las articulaciones. Perder peso de forma lenta y mantenida, "
    "con una alimentación variada y algo de ejercicio diario, es la mejor manera de reducir esos riesgos y de no recuperar "
    "después lo perdido.<br><br>"
    "<b>Algunos Consejos de la Dieta</b><br>"
    "1. Respete los horarios de las comidas y no se salte ninguna, sobre todo el desayuno.<br>"
    "2. Coma despacio, masticando bien, y sentado a la mesa.<br>"
    "3. Pese los alimentos al principio; con el tiempo aprenderá a calcular las raciones a simple vista.<br>"
    "4. Cocine con poco aceite: mejor a la plancha, al horno, al vapor o hervido que frito.<br>"
    "5. Evite picar entre horas; si tiene hambre, tome una pieza de fruta o una infusión.<br>"
    "6. Camine a diario al menos media hora y use las escaleras siempre que pueda.<br>"
    "7. Beba al menos 1,5 litros de agua al día, repartidos a lo largo de la jornada.";

const char* const kHoja2 =
    "<b>Notas Aclaratorias</b><br>"
    "1. Los pesos indicados en la dieta son pesos netos de alimento crudo, sin piel, huesos ni espinas.<br>"
    "2. Las verduras y hortalizas pueden tomarse libremente salvo indicación contraria.<br>"
    "3. Puede cambiar una comida por otra del mismo día, pero no pasar alimentos de un día a otro.<br>"
    "4. Si toma algún medicamento, siga tomándolo como le haya indicado su médico.<br><br>"
    "<b>Métodos de Cocción</b><br>"
    "Carnes y pescados: a la plancha, a la parrilla, al horno o en papillote, sin añadir grasas.<br>"
    "Verduras: hervidas o al vapor el tiempo justo, para que conserven sus vitaminas.<br>"
    "Huevos: cocidos, escalfados o en tortilla hecha con muy poco aceite.<br><br>"
    "<b>Pesos y Medidas</b><br>"
    "Una cucharadita rasa de azúcar: 5 g. Una cucharada de aceite: 10 g. Una pieza de fruta mediana: 150 g. "
    "Un vaso de agua: 200 g. Una rebanada de pan: 30 g. Un yogur: 125 g.<br>"
    "Alimentos con partes no comestibles (peso neto y peso bruto): naranja 180 g netos, 220 g brutos; plátano 100 g "
    "netos, 160 g brutos; manzana 150 g netos, 170 g brutos.";

} // namespace

// The literals hold accented UTF-8 text, so they must go through fromUtf8; read as Latin-1, a word
// like "Métodos" would come out garbled.
QString HojaDeConsejos(int n)
{
    if (n == 1)
        return QString::fromUtf8(kHoja1);
    if (n == 2)
        return QString::fromUtf8(kHoja2);
    return {};
}

namespace {

QString Fichero(const QString& folder, const QString& name) { return QDir(folder).filePath(name + QStringLiteral(".Premisa")); }

// QFileInfo gives size 0 for a missing file too, so one test covers both a sheet that never
// existed and one that was emptied.
bool Existe(const QString& folder, const QString& name) { return QFileInfo(Fichero(folder, name)).size() > 0; }

// Truncation drops the old content as soon as the file opens. Writing an empty array returns 0,
// which equals its size, so emptying a file counts as success.
bool Escribir(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

QStringList ListaDePremisas(const QString& folder)
{
    QStringList out;
    // Unsorted: the names come in whatever order the file system gives, so a caller that needs an
    // order must sort them.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.Premisa")}, QDir::Files, QDir::NoSort);
    // completeBaseName cuts only the last suffix, so "Plan 1.5.Premisa" is listed as "Plan 1.5".
    for (const QFileInfo& file : files)
        if (file.size() > 0)
            out << file.completeBaseName();
    return out;
}

QString NombreDePremisa(const QString& typed)
{
    // Must come before the cleaning: once characters have been dropped, a separator could no
    // longer be seen and an altered name would be accepted.
    if (typed.contains(u'/') || typed.contains(u'\\'))
        return {};
    const QString name = CleanFileName(typed, QChar()).trimmed();
    // Compared after trimming, so " .. " is refused as well.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString PropuestaDeNombre(const QString& folder, const QString& base)
{
    // An emptied sheet frees its number: if "Dieta (1)" has content and "Dieta (2)" is a 0-byte
    // file, the result is "Dieta (2)".
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n);
        if (!Existe(folder, name))
            return name;
    }
}

bool CrearPremisa(const QString& folder, const QString& name, const QString& text, const RegistrarFichero& registrar)
{
    // mkpath stands last so that a refused name does not create the folder; it also succeeds when
    // the folder is already there.
    if (name.isEmpty() || Existe(folder, name) || !QDir().mkpath(folder))
        return false;
    QTextDocument document;
    document.setPlainText(text);
    const QString file = Fichero(folder, name);
    // Latin-1 has no place for characters above U+00FF, so the RTF text must already carry those
    // as escapes.
    if (!Escribir(file, RichText::DocumentToRtf(document).toLatin1()))
        return false;
    if (registrar)
        registrar(file);
    return true;
}

bool RenombrarPremisa(const QString& folder, const QString& from, const QString& to, const RegistrarFichero& registrar)
{
    if (to.isEmpty() || from == to || Existe(folder, to))
        return false;
    QFile old(Fichero(folder, from));
    if (!old.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = old.readAll();
    old.close();
    // The copy is written first, and a failure there skips the second call, so the old sheet keeps
    // its content.
    if (!Escribir(Fichero(folder, to), bytes) || !Escribir(Fichero(folder, from), {}))
        return false;
    // Both paths changed: one now carries the text, the other the deletion.
    if (registrar) {
        registrar(Fichero(folder, to));
        registrar(Fichero(folder, from));
    }
    return true;
}

void BorrarPremisa(const QString& folder, const QString& name, const RegistrarFichero& registrar)
{
    // Tests for the file itself, not its size: a missing file is not created, while one already
    // empty is emptied and registered again.
    if (!QFileInfo::exists(Fichero(folder, name)))
        return;
    Escribir(Fichero(folder, name), {});
    if (registrar)
        registrar(Fichero(folder, name));
}

} // namespace dietreport
