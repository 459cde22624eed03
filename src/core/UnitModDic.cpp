#include "core/UnitModDic.h"

#include "core/Errors.h"
#include "core/PaintedButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

const QChar MarkFound = u'\u00B9';   // "¹"
const QChar MarkMissing = u'\u00B0'; // "°"

QString EncodeLineBreaks(QString s)
{
    s.replace(u'\r', QLatin1String("<13>"));
    s.replace(u'\n', QLatin1String("<10>"));
    return s;
}

QString DecodeLineBreaks(QString s)
{
    s.replace(QLatin1String("<13>"), QLatin1String("\r"));
    s.replace(QLatin1String("<10>"), QLatin1String("\n"));
    return s;
}

void RemoveSuffixOnce(QString& s, QLatin1String suffix)
{
    if (s.endsWith(suffix))
        s.chop(suffix.size());
}

// A key that holds line breaks loses the breaks that end it (as a caption
// ending in a new line often does) and keeps the inner ones as "<13>"/"<10>".
QString NormaliseKey(QString key)
{
    if (!key.contains(u'\r') && !key.contains(u'\n'))
        return key;
    RemoveSuffixOnce(key, QLatin1String("\n "));
    RemoveSuffixOnce(key, QLatin1String("\r "));
    RemoveSuffixOnce(key, QLatin1String("\r"));
    RemoveSuffixOnce(key, QLatin1String("\n"));
    RemoveSuffixOnce(key, QLatin1String("\r"));
    return EncodeLineBreaks(key);
}

QString TextOfEntry(const QString& line)
{
    return line.mid(line.indexOf(u'=') + 1);
}

bool NothingRecorded(const QString& source)
{
    return source.isEmpty() || source == QLatin1String("T");
}

QString RecordedSource(const QWidget* w)
{
    return w->property(TModDic::SourceTextProperty).toString();
}

// The label that names a line edit (its buddy), looked for among the edit's siblings.
QLabel* BuddyLabelOf(const QLineEdit* edit)
{
    if (!edit->parentWidget())
        return nullptr;
    const auto labels = edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels)
        if (label->buddy() == edit)
            return label;
    return nullptr;
}

std::unique_ptr<TModDic>& TheModDic()
{
    static std::unique_ptr<TModDic> instance;
    return instance;
}

} // namespace

TModDic::TModDic(QObject* parent) : QObject(parent) {}

TModDic::~TModDic() = default;

QString TModDic::FileExtension()
{
    return QStringLiteral(".Traslate_Q11");
}

QString TModDic::Tra(const QString& n, const QString& def, bool AnadirTRV)
{
    if (n.isEmpty())
        return def;
    if (Diccionario.isEmpty() || n.startsWith(u'*'))
        return def.isEmpty() ? n : def;

    const QString key = NormaliseKey(n);
    const QString defecto = EncodeLineBreaks(def.isEmpty() ? key : def);
    if (key.trimmed().isEmpty() || key.startsWith(MarkMissing) || key.startsWith(MarkFound))
        return DecodeLineBreaks(defecto);

    const int i = indexOfKey(key);
    QString result;
    if (i >= 0) {
        result = TextOfEntry(Diccionario.at(i));
    } else {
        result = defecto;
        if (AnadirTRV && Idioma == QLatin1String("Castellano") && EditorAdd)
            EditorAdd(key, defecto);
    }
    if (Modo_CheckTraslate)
        result.prepend(i >= 0 ? MarkFound : MarkMissing);
    return DecodeLineBreaks(result);
}

QString TModDic::Str(int n, const QString& def)
{
    return Tra(QString::number(n), def, true);
}

int TModDic::indexOfKey(const QString& key) const
{
    const QString wanted = key + u'=';
    const auto it = std::lower_bound(DicSoloIndex.cbegin(), DicSoloIndex.cend(), wanted,
                                     [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (it == DicSoloIndex.cend() || *it != wanted)
        return -1;
    return int(it - DicSoloIndex.cbegin());
}

void TModDic::SetEntries(const QStringList& lines, const QString& idioma)
{
    QStringList entries;
    entries.reserve(lines.size());
    for (const QString& line : lines)
        if (line.indexOf(u'=') > 0)
            entries.append(line);
    // Plain ordinal order: a line and its key+"=" sort alike, since keys hold no "=".
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());

    QStringList index;
    index.reserve(entries.size());
    for (const QString& line : entries)
        index.append(line.left(line.indexOf(u'=') + 1));

    Diccionario = entries;
    DicSoloIndex = index;
    Idioma = idioma;
}

void TModDic::TraControl(QWidget* c, const QString& key, const QString& sDef)
{
    if (!c)
        return;

    if (auto* painted = dynamic_cast<PaintedButtonState*>(c)) {
        // The caption is the hint's short part; the Spanish one is recorded
        // apart from the icon name, so that a change of language starts from it.
        if (NothingRecorded(RecordedSource(c)))
            c->setProperty(SourceTextProperty, ShortHint(painted->Hint()));
        const QString k = key.isEmpty() ? RecordedSource(c) : key;
        const QString d = sDef.isEmpty() ? k : sDef;
        painted->SetHint(Tra(k, d, true));
        painted->RepaintButton();
        return;
    }

    auto translateCaption = [&](QWidget* w, const QString& caption, auto setCaption) {
        if (NothingRecorded(RecordedSource(w)))
            w->setProperty(SourceTextProperty, caption);
        const QString source = RecordedSource(w);
        setCaption(Tra(key.isEmpty() ? source : key, source, true));
    };

    if (auto* label = qobject_cast<QLabel*>(c)) {
        translateCaption(label, label->text(), [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        translateCaption(button, button->text(), [button](const QString& t) { button->setText(t); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        if (QLabel* label = BuddyLabelOf(edit))
            translateCaption(label, label->text(), [label](const QString& t) { label->setText(t); });
    }
}

QString TModDic::Carpeta() const
{
    return m_carpeta.isEmpty() ? QCoreApplication::applicationDirPath() : m_carpeta;
}

void TModDic::SetCarpeta(const QString& folder)
{
    m_carpeta = folder;
}

QString TModDic::ListaIdiomas(const QString& Modulos)
{
    Q_UNUSED(Modulos);
    const QStringList files =
        QDir(Carpeta()).entryList({QStringLiteral("*") + FileExtension()}, QDir::Files, QDir::Name);
    QString list;
    for (const QString& f : files)
        list += f + u'|';
    list.remove(QStringLiteral("Help.txe|"));
    return list;
}

QString TModDic::TraFecha(const QString& f, TDateTime dt)
{
    Q_UNUSED(dt);
    return f;
}

bool TModDic::LoadFile(const QString& s)
{
    throw AppError(QStringLiteral("LoadFile of %1 is not available yet").arg(s));
}

void TModDic::Execute() {}

TModDic& ModDic()
{
    auto& instance = TheModDic();
    if (!instance)
        instance = std::make_unique<TModDic>();
    return *instance;
}

void ResetModDic()
{
    TheModDic().reset();
}
