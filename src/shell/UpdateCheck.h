#pragma once
// The update check: asks the maker's link server for the newest setup of this
// installation's kind, compares its revision with the program's and, when a
// newer one exists and the user agrees, opens the downloads page (https only)
// and closes the program through its closing sequence. Nothing is downloaded
// or run. At start it runs at most once every `period` days ("LastUpdateTest"
// in section "FrmMDI"); from the menu it runs with explicit answers.
//
// The query itself belongs to the synchronisation module, which registers it
// here (`UpdateCheckLinksOf`); it runs on a worker with short time-outs, and
// its answer comes back on this object's thread. A check without a
// registered query counts as one whose server did not answer.

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ShellContext;

// The revision query as the shell reaches it.
class SetupRevisionSource
{
public:
    virtual ~SetupRevisionSource() = default;
    // Starts the query for the pattern and returns at once. `done` runs later
    // on `guard`'s thread with the newest setup-file name, or empty text on any
    // failure; it does not run when `guard` is gone by then.
    virtual void ask(const QString& pattern, QObject* guard, std::function<void(const QString& name)> done) = 0;
};

struct UpdateCheckLinks
{
    SetupRevisionSource* revisions = nullptr;
};
UpdateCheckLinks& UpdateCheckLinksOf(ShellContext& context);

// The installation's settings of the check (section "Instalacion"): the
// setup-file pattern ("PatronSetup", a base name followed by ".11.*").
QString SetupPatternSetting(ShellContext& context);
// The downloads page: https, the portal host, port 9005 and the download
// token of the account; empty when there is no valid host.
QString DownloadsPageUrl(const QString& portalHost, const QString& accountNumber);

// What the check says once the latest name is known.
enum class UpdateAnswer {
    Nothing,      // at start: no answer, or no newer revision
    AskAnyway,    // asked by the user and no answer: "435"
    OfferNewer,   // a newer revision: "436"
    AlreadyNewest // asked by the user and none newer: "437"
};
UpdateAnswer DecideUpdateAnswer(const QString& latest, const QString& current, bool askedByUser);
// The program's own setup-file name in the latest's form.
QString CurrentSetupName(const QString& latest, const QString& fileVersion);

class UpdateCheck : public QObject
{
public:
    explicit UpdateCheck(ShellContext& context, QObject* parent = nullptr);

    // `CompruebaActualizaciones`: period in days, 0 when asked by the user.
    // Returns at once; the questions come when the query answers.
    void CompruebaActualizaciones(int periodDays);
    bool busy() const { return m_busy; }

    // Seams: the browser, the main window's close, the clock, the program's
    // version and a note when a check ends (after its questions).
    std::function<bool(const QString& url)> openPage;
    std::function<void()> closeProgram;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<QString()> programVersion;
    std::function<void(UpdateAnswer, bool accepted)> finished;

private:
    void answer(const QString& latest, bool askedByUser);
    QString tra(const QString& key, const QString& def) const;

    ShellContext& m_context;
    bool m_busy = false;
};
