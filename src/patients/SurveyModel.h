#pragma once
// A patient survey (habits or fitness): the practice's catalogue of groups
// and questions (kind 21 or 23, shared by every patient) with one patient's
// answers (kind 22 or 24), held as one list of rows: each group followed by
// its questions, in "Orden" order. The record editor paints it, edits the
// answers in the rows (written when the editor closes) and edits the
// catalogue through it (written at once, then renumbered).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RecordFacade;

enum class SurveyKind
{
    Habitos, // `CdsCar`: kinds 21 and 22
    Fitness, // `CdsCarFit`: kinds 23 and 24
};

struct SurveyRow
{
    int Orden = 0;
    qint64 id = 0;          // catalogue record
    QString Linea;          // its text
    qint64 IdValor = 0;     // answer record, 0 while none
    QString LineaValor;     // its text
    bool EsPadre = false;   // a group
    bool HayCambios = false;
    QString Texto1;         // group or question text
    QString Texto2;         // the answer
    bool HayCambiosEnValor = false;
};

// The catalogue menu's items, in order (separators included).
enum SurveyMenuItem
{
    MenuAddGroup = 1,
    MenuAddQuestion = 2,
    MenuEdit = 4,
    MenuDelete = 5,
    MenuUp = 7,
    MenuDown = 8,
};

class SurveyModel
{
public:
    SurveyModel(RecordFacade& facade, SurveyKind kind);

    SurveyKind kind() const { return m_kind; }
    qint64 catalogueBlock() const;
    qint64 answerBlock() const;

    // `LlenarCdsCar` / `LlenarCdsCarFit`: fills the rows for the patient
    // when closed; `close` makes the next fill read again.
    void fill(const QString& patientId);
    // Answers not yet written are kept across such a refill.
    void close() { m_open = false; }
    // Closes and drops the answers not written (a new opening of the survey).
    void discard()
    {
        m_open = false;
        m_rows.clear();
    }
    bool isOpen() const { return m_open; }
    const QList<SurveyRow>& rows() const { return m_rows; }
    // Row n (1-based, as the page's zones number them).
    const SurveyRow& row(int n) const { return m_rows[n - 1]; }
    int count() const { return int(m_rows.size()); }

    // ---- Answers (kept in the rows until `save`) ----
    // The answers a question offers: `vaciar` first, then its "Valores";
    // empty for a free-text question.
    QStringList answerChoices(int n, const QString& vaciar) const;
    // An answer click on row n: `value` the new answer (an empty text
    // empties it; none when the choice was cancelled). Whatever the choice,
    // the answer record gets "Ref", "IdCar" and an id of its block.
    void answer(int n, const std::optional<QString>& value, const QString& patientId);
    // Writes the changed questions and answers (the editor's "Cerrar").
    // Returns the number of records written.
    int save(const QString& patientId);

    // ---- Catalogue ----
    // The enabling of the eight menu items ("T"/"F" joined by "|") for row
    // n; 0 is the marker after the last row (only "add group").
    QString menuEnables(int n) const;
    // Adds a group or a question from row n ("Orden" "9999", a question
    // under the nearest group at or above n) and renumbers. The new id.
    qint64 add(int n, bool group, const QString& nombre, const QString& valores);
    void edit(int n, const QString& nombre, const QString& valores);
    // Deletes the element of row n with every answer to it, and a group's
    // questions with theirs, in every patient.
    void remove(int n);
    // Moves row n up or down: a group past the neighbouring group (its
    // questions follow it), a question past its neighbour. Renumbers.
    void move(int n, bool up);

private:
    void renumber(QList<SurveyRow> order);
    void deleteAnswersTo(qint64 questionId);
    QList<qint64> idsContaining(qint64 block, const QString& item, const QString& value);

    RecordFacade& m_facade;
    SurveyKind m_kind;
    QString m_patientId;
    bool m_open = false;
    QList<SurveyRow> m_rows;
};
