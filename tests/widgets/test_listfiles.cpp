// The files behind the waiting lists and the entry histories as the program
// lives with them: written shortly after every change (so a killed program
// loses nothing), never before the lists were loaded, failures said once, and
// every character kept across a restart.

#include "TempAppDir.h"
#include "Unprivileged.h"
#include "UserInput.h"
#include "core/TextListModel.h"
#include "core/WaitingLists.h"
#include "forward/ForwardTab.h"
#include "mainwindow/TForm1.h"
#include "widgets/HistoryBox.h"
#include "widgets/MessageBox.h"
#include "widgets/WriteFailures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {
const QStringList SevenLines{
    QStringLiteral("北京市海淀区"), QStringLiteral("四川省䢺村"), QStringLiteral("𠮷家"), "a", "b",
    QStringLiteral("上海市"),       QStringLiteral("广州")};

// Types each line into the address box and presses Enter.
void typeLines(TForm1* form, const QStringList& lines)
{
    auto* box = form->findChild<QComboBox*>("sComboBox1");
    box->setFocus();
    for (const QString& line : lines) {
        box->lineEdit()->selectAll();
        typeText(line);
        pressKey(Qt::Key_Return);
    }
}

// The child process: a program window in `appDir` that gets seven lines
// typed, says so on standard output, and runs until it is killed.
int typeAndWait(const QString& appDir)
{
    MessageBox::setRecording(true);
    TForm1 form(appDir);
    form.show();
    if (!QTest::qWaitFor([&] { return form.startupDone(); }, 10000))
        return 2;
    typeLines(&form, SevenLines);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 3;
    out.write("typed\n");
    out.flush();
    return QApplication::exec();
}

QStringList recordedMentioning(const QString& name)
{
    QStringList out;
    for (const MessageBox::Shown& shown : MessageBox::recorded()) {
        if (shown.text.contains(name))
            out.append(shown.text);
    }
    return out;
}
} // namespace

class TestListFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedLinesSurviveKill();
    void nothingWrittenBeforeLoad();
    void unwritableFolderSaidOnce();
    void rareCharactersSurviveRestart();

private:
    void start()
    {
        m_form = std::make_unique<TForm1>(m_dir->path());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTRY_VERIFY(m_form->startupDone());
    }

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestListFiles::initTestCase()
{
    QVERIFY(runWithoutRoot()); // permissions mean nothing to root
    MessageBox::setRecording(true);
}

void TestListFiles::init()
{
    m_dir = std::make_unique<TempAppDir>();
    MessageBox::takeRecorded();
    WriteFailures::reset();
}

void TestListFiles::cleanup()
{
    m_form.reset();
    QFile::setPermissions(m_dir->dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void TestListFiles::typedLinesSurviveKill()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--type-and-wait", m_dir->path()});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += child.readAllStandardOutput()).contains("typed") || child.state() == QProcess::NotRunning, 20000);
    QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
    // Written while the program runs, with no close and no pass.
    QTRY_COMPARE(m_dir->readList("address.txt"), SevenLines);
    child.kill(); // SIGKILL
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    start();
    QCOMPARE(m_form->forwardTab()->addresses()->toStringList(), SevenLines);
}

void TestListFiles::nothingWrittenBeforeLoad()
{
    m_dir->writeList("address.txt", {QStringLiteral("旧")});
    // Before the first show the lists are not loaded: a change must not
    // replace the file with a list that never held its lines.
    m_form = std::make_unique<TForm1>(m_dir->path());
    m_form->forwardTab()->addresses()->append(QStringLiteral("新"));
    QVERIFY(!m_form->forwardTab()->inputs()->waitingLists()->writePending());
    QCOMPARE(m_dir->readList("address.txt"), QStringList{QStringLiteral("旧")});

    m_form->show();
    QTRY_VERIFY(m_form->startupDone());
    QCOMPARE(m_form->forwardTab()->addresses()->toStringList(), QStringList{QStringLiteral("旧")});
    m_form->forwardTab()->addresses()->append(QStringLiteral("新"));
    QTRY_COMPARE(m_dir->readList("address.txt"), QStringList({QStringLiteral("旧"), QStringLiteral("新")}));
}

void TestListFiles::unwritableFolderSaidOnce()
{
    start();
    const QString list = QDir::toNativeSeparators(m_dir->file("address.txt"));
    const QString history = QDir::toNativeSeparators(m_dir->file("Geocoding.txt"));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(m_dir->dbPath(), readOnly));

    typeLines(m_form.get(), {QStringLiteral("甲")});
    QTRY_COMPARE(recordedMentioning(list).size(), 1);
    QCOMPARE(recordedMentioning(history).size(), 1);
    QVERIFY2(recordedMentioning(list).first().contains(QStringLiteral("类型：")),
             qPrintable(recordedMentioning(list).first()));

    // Later failures of the same files are silent.
    typeLines(m_form.get(), {QStringLiteral("乙")});
    QTRY_VERIFY(!m_form->forwardTab()->inputs()->waitingLists()->writePending());
    QCOMPARE(recordedMentioning(list).size(), 1);
    QCOMPARE(recordedMentioning(history).size(), 1);

    // Writable again: the next change writes every line kept meanwhile.
    QVERIFY(QFile::setPermissions(m_dir->dbPath(), readOnly | QFile::WriteOwner));
    typeLines(m_form.get(), {QStringLiteral("丙")});
    QTRY_COMPARE(m_dir->readList("address.txt"),
                 QStringList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    QCOMPARE(m_dir->readList("Geocoding.txt"),
             QStringList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));

    // After a successful write a new failure is said again.
    QVERIFY(QFile::setPermissions(m_dir->dbPath(), readOnly));
    typeLines(m_form.get(), {QStringLiteral("丁")});
    QTRY_COMPARE(recordedMentioning(list).size(), 2);
    QCOMPARE(recordedMentioning(history).size(), 2);
}

void TestListFiles::rareCharactersSurviveRestart()
{
    start();
    const QStringList rare{QStringLiteral("四川省䢺村"), QStringLiteral("𠮷家")};
    typeLines(m_form.get(), rare);
    m_form->close();
    m_form.reset();

    start();
    QCOMPARE(m_form->forwardTab()->addresses()->toStringList(), rare);
    QCOMPARE(m_form->forwardTab()->entry()->history(), rare);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--type-and-wait")
        return typeAndWait(QString::fromLocal8Bit(argv[2]));
    TestListFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_listfiles.moc"
