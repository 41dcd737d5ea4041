// The export sheet with real widgets and real files: its initial state, the chunk-size stepper,
// the save and folder dialogs driven by typing a path, the success and failure messages, formula
// protection, empty selections, a read-only folder, and cancelling or closing during an export.
#include <gtest/gtest.h>
#include <chrono>
#include <atomic>
#include <thread>
#include <semaphore>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

#include "QtPrinters.h"
#include "engine/formats/TabularEngine.h"
#include "sheets/export/ExportSplitSheetView.h"
#include "support/TempDir.h"
#include "ui/Localization.h"
#include "ui/Palette.h"

namespace {
namespace fs = std::filesystem;

// Tab-separated, so that the CSV written from it has to quote the link's commas and quotes.
constexpr const char* kReport =
    "name\tlink\n"
    "Ada\t=HYPERLINK(\"https://example.invalid\",\"x\")\n"
    "Bo\t-12.5\n"
    "Cy\tplain\n";

// Directory iteration comes in no fixed order, so the names are sorted to let tests compare whole
// lists. Hidden files are listed too, so a leftover temporary file shows up as an extra name. A
// missing folder throws instead of giving an empty list.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Every row in file order, handed over as the window does without a search: a range, no list.
RowSelection allRows(const TabularDataset& dataset) { return RowSelection::allRows(dataset.rowCount()); }

// Searches all descendants for an exact text match. The default type matches a button of whatever
// class; naming a class restricts the search and spares the caller a cast. Callers that use the
// result directly rely on the text being present, since a miss gives nullptr.
template <typename Button = QAbstractButton>
Button* buttonWithText(const QWidget* root, const QString& text) {
    for (Button* button : root->findChildren<Button*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// The texts of the labels a user sees in `root`.
QStringList visibleTexts(const QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // isVisible() is also false for a label inside a hidden container, so messages that are
        // laid out but not shown stay out of the list.
        if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

// Matches the whole text, unlike a search in the joined visibleTexts(), and returns the label
// itself so that its colour can be checked.
QLabel* visibleLabel(const QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text) return label;
    }
    return nullptr;
}

// Types `path` into the file dialog's name field, as a user does, and presses Return.
void typePathAndReturn(QFileDialog* dialog, const fs::path& path) {
    // "fileNameEdit" is the object name inside Qt's own file dialog; a native platform dialog has
    // no such child. A failed ASSERT here leaves only this helper, and the calling test goes on.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    // The field must have the focus: without it the dialog takes typed folders as picks in its list.
    QApplication::setActiveWindow(dialog);
    name->setFocus();
    // The field may already hold a proposed name; selecting it makes the typed path replace it
    // instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(path.string()));
    QTest::keyClick(name, Qt::Key_Return);
}

QColor textColor(QLabel* label) {
    // A style or style sheet may set the palette only when the widget is polished, so this must
    // come before the colour is read.
    label->ensurePolished();
    return label->palette().color(label->foregroundRole());
}

// A folder nobody may write into, root included: mode 0555, and the immutable flag when the
// tests run as root (who ignores the mode).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directory(path_);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        // The flag goes on last, because the system refuses a mode change on an immutable folder.
        if (geteuid() == 0) setImmutable(true);
    }
    ~ReadOnlyFolder() {
        // The reverse of the constructor's order: while the flag is set, the mode cannot be
        // changed and the folder cannot be deleted.
        if (geteuid() == 0) setImmutable(false);
        // Gives the owner write access again, so that the surrounding temporary folder can be
        // removed.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add);
    }
    const fs::path& path() const { return path_; }
    // The system's text for creating a file inside, which an export must show as it is.
    std::string creationError() const {
        // O_EXCL together with O_CREAT insists on a new file, so success proves that the folder
        // accepts new entries. The probe is then removed again.
        const int descriptor = ::open((path_ / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (descriptor >= 0) {
            ::close(descriptor);
            ::unlink((path_ / "probe").c_str());
            // Reached when the protection did not take hold, for example as root on a file system
            // without the immutable flag. The test compares against this exact text before it goes
            // on.
            return "the folder is writable";
        }
        return std::strerror(errno);
    }

private:
    // Failures are ignored here, and creationError() reveals whether the folder is really locked.
    // The flags are read first and only one bit is changed, so the folder's other attributes
    // survive.
    void setImmutable(bool on) const {
        const int descriptor = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (descriptor < 0) return;
        if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        ::close(descriptor);
    }

    fs::path path_;
};

// Each test gets a temporary folder, a parent window and a small loaded report, then opens a sheet
// with open() or openReport(). Destinations come from the real dialog or from answerWith(). For a
// cancel or close in mid-run the order is: install the hold, start, act, release. The sheet may
// delete itself, hence the QPointer.
class ExportSplitSheetViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLocale_ = QLocale();
        // The default locale is shared by the whole process, so TearDown puts the old one back.
        // Group separators in the expected texts, such as "50,000", depend on this setting.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // "1,234"
        window.resize(900, 600);
        window.show();
        // The name has two dots on purpose: the proposed names must keep "report.final" and drop
        // only ".tsv".
        report = TabularEngine::loadFile(dir.write("report.final.tsv", kReport));
    }
    void TearDown() override {
        releaseExport();  // a held run must be able to end before its sheet goes
        // TearDown also runs after a failed ASSERT. If the sheet has already deleted itself, the
        // QPointer is null and the delete does nothing.
        delete sheet.data();
        QLocale::setDefault(previousLocale_);
    }

    // Opens the sheet over `dataset` showing `rows`, as the window does.
    ExportSplitSheetView* open(DatasetPtr dataset, RowSelection rows) {
        // A test may open several sheets in turn. Removing the old one first keeps a single sheet
        // under the window, but a chooser or hook set on it is lost and must be set again.
        delete sheet.data();
        sheet = new ExportSplitSheetView(SheetContext{std::move(dataset), std::move(rows)}, &window);
        sheet->open();
        return sheet;
    }
    ExportSplitSheetView* openReport() { return open(report, allRows(*report)); }

    // Answers every destination request with `path`, noting the name each one proposed.
    void answerWith(const fs::path& path) {
        // The chooser stands in for the file dialog. It outlives this call, so the path is
        // captured by value. The names pile up over the whole test and are not cleared between
        // runs.
        sheet->setDestinationChooser([this, path](const QString& proposed) {
            proposedNames << proposed;
            return QString::fromStdString(path.string());
        });
    }

    // Looked up anew at each call, because open() replaces the sheet and a stored pointer would
    // dangle.
    QPushButton* runButton() const { return buttonWithText<QPushButton>(sheet, Localization::text("export.run")); }
    QCheckBox* toggle(const char* key) const { return buttonWithText<QCheckBox>(sheet, Localization::text(key)); }

    // Presses "Export" and waits until the run's message shows.
    void runExport() {
        // The spy must exist before the click, or the signal of a quick run could be missed.
        QSignalSpy finished(sheet.data(), &ExportSplitSheetView::exportFinished);
        runButton()->click();
        ASSERT_TRUE(finished.wait(20000));
    }

    // A CSV file of `rowCount` rows: an export of it takes many blocks, so a run held after its
    // first block has most of its rows still to write.
    DatasetPtr largeDataset(int rowCount) const {
        std::string csv = "id,formula,text\n";
        // 40 bytes per row is enough for the row counts used here: the row for 999999 takes 35
        // characters with its line break, so the text is built without reallocating.
        csv.reserve(static_cast<std::size_t>(rowCount) * 40);
        for (int i = 0; i < rowCount; ++i)
            csv += std::to_string(i) + ",=A" + std::to_string(i) + ",some text to write\n";
        // The source file lands in the same folder as the exports, so tests that list that folder
        // expect "large.csv" as well.
        return TabularEngine::loadFile(dir.write("large.csv", csv));
    }

    // Starts exporting and returns once the progress bar shows rows written.
    // Holds the next export after its first block until released (or the fixture ends), so that a
    // cancel or a close surely lands while it runs, however fast the machine.
    void holdExportAfterFirstBlock() {
        // exchange(true) returns false only to the first caller, so the first block waits and
        // later blocks pass straight through. If the gate was opened earlier, the waiting permit
        // lets even the first block through. Install this before starting the run.
        sheet->setAfterExportBlockForTesting([gate = exportGate_] {
            if (!gate->held.exchange(true)) gate->released.acquire();
        });
    }
    void releaseExport() { exportGate_->open(); }

    // Returns the bar even when the wait times out; the failure is recorded by the EXPECT, so a
    // caller's ASSERT on the result catches only a missing bar. The wait runs the event loop,
    // which lets the sheet update the bar.
    QProgressBar* startAndWaitForProgress() {
        runButton()->click();
        auto* bar = sheet->findChild<QProgressBar*>();
        EXPECT_TRUE(bar && QTest::qWaitFor([&] { return bar->isVisible() && bar->value() > 0; }, 20000));
        return bar;
    }

    // Blocks one export thread until the test lets it go. `held` makes the block happen once, and
    // `opened` makes open() harmless to repeat.
    struct ExportGate {
        std::atomic<bool> held{false};
        std::atomic<bool> opened{false};
        // A binary semaphore holds at most one permit, and releasing it beyond that is undefined.
        // A cancel test releases the run and TearDown does so again, so only the first open() may
        // reach release().
        std::binary_semaphore released{0};
        void open() {
            if (!opened.exchange(true)) released.release();
        }
    };
    // Shared with the hook, which may still run on the export's thread after the fixture is gone.
    std::shared_ptr<ExportGate> exportGate_ = std::make_shared<ExportGate>();

    QLocale previousLocale_;
    TempDir dir;
    QWidget window;
    DatasetPtr report;
    QPointer<ExportSplitSheetView> sheet;
    QStringList proposedNames;
};

TEST_F(ExportSplitSheetViewTest, OpensWithCsvProtectionOnAndNoSplitting) {
    // Parentheses make 1,234 entries that all name row 0. The report has just three rows, but the
    // count shown comes from the selection, and this one is large enough to need a group
    // separator.
    open(report, RowSelection(RowIndices(1234, 0)));
    EXPECT_TRUE(visibleTexts(sheet).contains(Localization::text("export.title")));
    EXPECT_GE(sheet->minimumWidth(), 520);
    EXPECT_GE(sheet->minimumHeight(), 380);
    ASSERT_TRUE(buttonWithText(sheet, "CSV") && buttonWithText(sheet, "JSONL"));
    EXPECT_TRUE(buttonWithText(sheet, "CSV")->isChecked());
    EXPECT_FALSE(buttonWithText(sheet, "JSONL")->isChecked());
    EXPECT_TRUE(toggle("export.formula_protection")->isChecked());
    EXPECT_TRUE(visibleTexts(sheet).contains(Localization::text("export.formula_protection_desc")));
    EXPECT_FALSE(toggle("export.split_toggle")->isChecked());
    // findChild also finds hidden widgets, so the stepper exists from the start and only its
    // visibility changes.
    EXPECT_FALSE(sheet->findChild<QSpinBox*>()->isVisible()) << "no stepper while not splitting";
    EXPECT_FALSE(visibleTexts(sheet).contains(Localization::text("export.chunk_size")));
    EXPECT_TRUE(visibleTexts(sheet).contains("Rows to export: 1,234"));
    EXPECT_TRUE(runButton()->isDefault());
    EXPECT_FALSE(sheet->findChild<QProgressBar*>()->isVisible());

    QTest::keyClick(sheet, Qt::Key_Escape);
    // Closing may hide the sheet or delete it; the null check covers the second case.
    EXPECT_FALSE(sheet && sheet->isVisible()) << "Escape closes the sheet";
}

TEST_F(ExportSplitSheetViewTest, ChunkStepperShowsWhileSplittingAndKeepsToItsRange) {
    openReport();
    toggle("export.split_toggle")->click();
    auto* stepper = sheet->findChild<QSpinBox*>();
    ASSERT_TRUE(stepper->isVisible());
    EXPECT_TRUE(visibleTexts(sheet).contains(Localization::text("export.chunk_size")));
    EXPECT_EQ(stepper->value(), 50000);
    EXPECT_EQ(stepper->text(), "50,000");
    // One key press moves the value by 5,000: 50,000 goes up to 55,000, and two presses down give
    // 45,000.
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(stepper->value(), 55000);
    QTest::keyClick(stepper, Qt::Key_Down);
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(stepper->value(), 45000);

    // A full step down from 3,000 would give -2,000, so the value stops at the lower limit.
    // Likewise 248,000 plus 5,000 would be 253,000 and stops at 250,000.
    stepper->setValue(3000);
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(stepper->value(), 1000) << "never below 1,000";
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(stepper->value(), 1000);
    stepper->setValue(248000);
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(stepper->value(), 250000) << "never above 250,000";
    EXPECT_EQ(stepper->text(), "250,000");

    toggle("export.split_toggle")->click();
    EXPECT_FALSE(stepper->isVisible());
}

TEST_F(ExportSplitSheetViewTest, SaveDialogProposesTheSafeNameAndWritesTheTypedPath) {
    openReport();
    runButton()->click();
    // The click returns while the dialog is still open, so the test can find it as a child of the
    // sheet and type into it.
    auto* dialog = sheet->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "report.final_safe.csv");

    const fs::path destination = dir.path() / "typed.csv";
    QSignalSpy finished(sheet.data(), &ExportSplitSheetView::exportFinished);
    typePathAndReturn(dialog, destination);
    ASSERT_TRUE(finished.wait(20000));

    // The formula gains a leading apostrophe, and its field is quoted with the inner quotes
    // doubled. "-12.5" also starts with a sign that can begin a formula, yet it must stay
    // unchanged.
    EXPECT_EQ(readFile(destination),
              "name,link\nAda,\"'=HYPERLINK(\"\"https://example.invalid\"\",\"\"x\"\")\"\nBo,-12.5\nCy,plain\n");
    QLabel* status = visibleLabel(sheet, "Saved 3 rows to typed.csv.");
    ASSERT_TRUE(status) << visibleTexts(sheet).join(" | ").toStdString();
    EXPECT_EQ(textColor(status), Palette::teal());
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open after an export";

    buttonWithText(sheet, "JSONL")->click();
    answerWith(dir.path() / "other.jsonl");
    runExport();
    // Holds one name only, because the first run went through the real dialog and not through the
    // chooser. Switching the format changes just the extension.
    EXPECT_EQ(proposedNames, QStringList{"report.final_safe.jsonl"});
}

TEST_F(ExportSplitSheetViewTest, FolderDialogCanCreateFoldersAndSplitsIntoTheTypedFolder) {
    openReport();
    toggle("export.split_toggle")->click();
    runButton()->click();
    auto* dialog = sheet->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    auto* choose = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->text(), "Choose Output Folder");
    auto* newFolder = dialog->findChild<QToolButton*>("newFolderButton");
    ASSERT_TRUE(newFolder);
    EXPECT_TRUE(newFolder->isEnabled());

    const fs::path folder = dir.path() / "exports";
    // In directory mode the dialog accepts only a folder that exists, so it is made before its
    // path is typed.
    fs::create_directory(folder);
    QSignalSpy finished(sheet.data(), &ExportSplitSheetView::exportFinished);
    typePathAndReturn(dialog, folder);
    ASSERT_TRUE(finished.wait(20000));

    // Three rows fit into one chunk of the default 50,000, so a single part appears, numbered from
    // 001 and starting with the header line.
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"report.final_part001.csv"});
    EXPECT_EQ(readFile(folder / "report.final_part001.csv").substr(0, 10), "name,link\n");
    QLabel* status = visibleLabel(sheet, "Exported 1 chunk file(s) to exports.");
    ASSERT_TRUE(status) << visibleTexts(sheet).join(" | ").toStdString();
    EXPECT_EQ(textColor(status), Palette::teal());
}

TEST_F(ExportSplitSheetViewTest, ProtectionOnAndOffInDisplayOrder) {
    // The expected texts also fix the order: rows follow the selection, not the file. In JSONL the
    // keys are sorted, so "link" precedes "name" although the columns are the other way round, and
    // slashes are written as "\/".
    const struct {
        bool protection;
        ExportFormat format;
        std::string expected;
    } cases[] = {
        {true, ExportFormat::csv,
         "name,link\nCy,plain\nAda,\"'=HYPERLINK(\"\"https://example.invalid\"\",\"\"x\"\")\"\n"},
        {false, ExportFormat::csv,
         "name,link\nCy,plain\nAda,\"=HYPERLINK(\"\"https://example.invalid\"\",\"\"x\"\")\"\n"},
        {true, ExportFormat::jsonl,
         "{\"link\":\"plain\",\"name\":\"Cy\"}\n"
         "{\"link\":\"'=HYPERLINK(\\\"https:\\/\\/example.invalid\\\",\\\"x\\\")\",\"name\":\"Ada\"}\n"},
        {false, ExportFormat::jsonl,
         "{\"link\":\"plain\",\"name\":\"Cy\"}\n"
         "{\"link\":\"=HYPERLINK(\\\"https:\\/\\/example.invalid\\\",\\\"x\\\")\",\"name\":\"Ada\"}\n"},
    };
    for (const auto& c : cases) {
        // Braces list the rows themselves: row 2 (Cy) first, then row 0 (Ada).
        open(report, RowSelection(RowIndices{2, 0}));
        if (!c.protection) toggle("export.formula_protection")->click();
        buttonWithText(sheet, QString::fromLatin1(rawValue(c.format).data()))->click();
        const fs::path destination = dir.path() / ("out." + std::string(fileExtension(c.format)));
        // Must follow open(), since each case has a new sheet without a chooser. Both cases of a
        // format write to the same file, so the second one must replace the first one's content.
        answerWith(destination);
        runExport();
        EXPECT_EQ(readFile(destination), c.expected) << "protection " << c.protection;
        EXPECT_TRUE(
            visibleLabel(sheet, "Saved 2 rows to " + QString::fromStdString(destination.filename().string()) + "."));
    }
}

TEST_F(ExportSplitSheetViewTest, ZeroDisplayedRows) {
    // A default selection holds no rows, which differs from allRows(). A single file still gets
    // its header, while a split creates neither a chunk nor the folder.
    open(report, RowSelection());
    EXPECT_TRUE(visibleTexts(sheet).contains("Rows to export: 0"));
    answerWith(dir.path() / "empty.csv");
    runExport();
    EXPECT_EQ(readFile(dir.path() / "empty.csv"), "name,link\n");
    EXPECT_TRUE(visibleLabel(sheet, "Saved 0 rows to empty.csv."));

    toggle("export.split_toggle")->click();
    answerWith(dir.path() / "parts");
    runExport();
    EXPECT_TRUE(visibleLabel(sheet, "Exported 0 chunk file(s) to parts."));
    EXPECT_FALSE(fs::exists(dir.path() / "parts")) << "nothing is written";
}

TEST_F(ExportSplitSheetViewTest, ReadOnlyFolderShowsTheErrorAndEveryRunClearsTheMessages) {
    // As a local object it is unlocked when the test body ends, before the fixture removes the
    // temporary folder around it.
    ReadOnlyFolder locked(dir.path() / "locked");
    const QString expected = QString::fromStdString(locked.creationError());
    // Stops the test if the folder could not be locked; the failures expected below would not
    // occur.
    ASSERT_NE(expected, "the folder is writable");
    openReport();

    answerWith(locked.path() / "out.csv");
    runExport();
    QLabel* error = visibleLabel(sheet, expected);
    ASSERT_TRUE(error) << visibleTexts(sheet).join(" | ").toStdString();
    EXPECT_EQ(textColor(error), Palette::red());
    EXPECT_FALSE(visibleTexts(sheet).join(" ").contains("Saved")) << "the status stays empty";
    // Mode 0555 still allows listing, so the test can confirm that no partial file was left.
    EXPECT_EQ(folderEntries(locked.path()), std::vector<std::string>{});

    toggle("export.split_toggle")->click();
    answerWith(locked.path() / "parts");
    runExport();
    EXPECT_TRUE(visibleLabel(sheet, expected)) << "the chunk folder cannot be created either";
    EXPECT_FALSE(visibleTexts(sheet).join(" ").contains("Exported"));

    toggle("export.split_toggle")->click();
    answerWith(dir.path() / "fine.csv");
    runExport();
    EXPECT_FALSE(visibleLabel(sheet, expected)) << "a new run clears the old error";
    EXPECT_TRUE(visibleLabel(sheet, "Saved 3 rows to fine.csv."));

    sheet->setDestinationChooser([](const QString&) { return QString(); });  // the dialog is cancelled
    // The checks follow the click without running the event loop, so the old status must be
    // cleared during the click itself. The empty answer must not start a run.
    runButton()->click();
    EXPECT_FALSE(visibleLabel(sheet, "Saved 3 rows to fine.csv.")) << "pressing Export clears the old status";
    EXPECT_FALSE(sheet->isExporting());
}

TEST_F(ExportSplitSheetViewTest, CancelDuringASingleFileLeavesTheDestinationAsItWas) {
    DatasetPtr large = largeDataset(1000000);
    open(large, allRows(*large));
    buttonWithText(sheet, "JSONL")->click();
    // The earlier content shows whether a cancelled run touches the destination before it is
    // complete.
    const std::string destination = dir.write("out.jsonl", "previous\n");
    answerWith(destination);

    QSignalSpy finished(sheet.data(), &ExportSplitSheetView::exportFinished);
    holdExportAfterFirstBlock();
    QProgressBar* bar = startAndWaitForProgress();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(runButton()->isEnabled()) << "one export at a time";
    EXPECT_FALSE(toggle("export.split_toggle")->isEnabled());
    // Cancel comes before the release: the run is still blocked, so it finds the request when it
    // goes on. In the other order it might finish first.
    buttonWithText(sheet, Localization::text("export.cancel"))->click();
    releaseExport();
    ASSERT_TRUE(finished.wait(20000));

    EXPECT_EQ(readFile(destination), "previous\n");
    // Lists exactly the report, the source and the old destination. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"large.csv", "out.jsonl", "report.final.tsv"}))
        << "no temporary file remains";
    EXPECT_FALSE(visibleTexts(sheet).join(" ").contains("Saved"));
    EXPECT_TRUE(visibleLabel(sheet, "Cancelled: nothing was written to out.jsonl."))
        << visibleTexts(sheet).join(" | ").toStdString();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(runButton()->isEnabled());
}

TEST_F(ExportSplitSheetViewTest, CancelDuringASplitKeepsAndReportsTheCompleteChunks) {
    DatasetPtr large = largeDataset(1000000);
    open(large, allRows(*large));
    toggle("export.split_toggle")->click();
    // 1,000,000 rows in chunks of 1,000 would make 1,000 files, so a smaller number proves that
    // the run stopped early.
    sheet->findChild<QSpinBox*>()->setValue(1000);
    const fs::path folder = dir.path() / "parts";
    answerWith(folder);

    QSignalSpy finished(sheet.data(), &ExportSplitSheetView::exportFinished);
    holdExportAfterFirstBlock();
    ASSERT_TRUE(startAndWaitForProgress());
    buttonWithText(sheet, Localization::text("export.cancel"))->click();
    releaseExport();
    ASSERT_TRUE(finished.wait(20000));

    const std::vector<std::string> files = folderEntries(folder);
    EXPECT_LT(files.size(), 1000u) << "the export stopped";
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The number is padded to three digits, so index 0 gives "large_part001.csv". With fewer
        // than 1,000 files the sorted names are also in numeric order, and a gap in the numbering
        // fails here.
        EXPECT_EQ(files[i],
                  "large_part" + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')).toStdString() + ".csv");
        const std::string content = readFile(folder / files[i]);
        // 1,000 rows plus the header make 1,001 line breaks; a chunk cut short by the cancel would
        // have fewer.
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1001) << files[i] << " is complete";
    }
    // The number reported must match the files really found in the folder.
    EXPECT_TRUE(visibleLabel(sheet, QStringLiteral("Cancelled: %1 chunk file(s) written to parts.").arg(files.size())))
        << visibleTexts(sheet).join(" | ").toStdString();
}

TEST_F(ExportSplitSheetViewTest, ClosingTheSheetCancelsTheExport) {
    DatasetPtr large = largeDataset(1000000);
    open(large, allRows(*large));
    buttonWithText(sheet, "JSONL")->click();
    const std::string destination = dir.write("out.jsonl", "previous\n");
    answerWith(destination);
    holdExportAfterFirstBlock();
    ASSERT_TRUE(startAndWaitForProgress());

    // Closing may wait for the run, so the held run is let go from another thread.
    std::jthread releaser([this] {
        // The pause gives the click below time to reach the sheet while the run is still held. The
        // jthread joins when the test body ends, even after a failed ASSERT, so it cannot use the
        // fixture after TearDown begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        releaseExport();
    });
    buttonWithText(sheet, Localization::text("Close"))->click();
    // The QPointer turns null when the sheet is deleted, so the files are checked only after that.
    // The wait runs the event loop, which a deferred deletion needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 20000)) << "the closed sheet goes away";
    EXPECT_EQ(readFile(destination), "previous\n");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"large.csv", "out.jsonl", "report.final.tsv"}));
}
}  // namespace
