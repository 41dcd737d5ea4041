// The Reopen With… form and its mapping to and from LoadOptions.
#include "app/window/ReopenWithDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <limits>
#include <optional>

#include "ui/Localization.h"

namespace {
// The delimiter list after "Automatic"; the last entry, "Other", takes the typed character.
struct DelimiterChoice {
    // `key` is a Localization key, looked up when the combo box is filled; `byte` is what
    // LoadOptions receives.
    const char* key;
    char byte;
};
// The position here fixes the combo index: entry i sits at index i + 1 because "Automatic" takes
// index 0. The constructor and options() both rely on that offset.
constexpr DelimiterChoice kDelimiters[] = {
    {"reopen.comma", ','}, {"reopen.semicolon", ';'}, {"reopen.tab", '\t'}, {"reopen.pipe", '|'}};
// Index of "Other", right after the listed delimiters: with four entries it is 1 + 4 = 5. It
// follows the array's size, so a new delimiter needs no change here.
constexpr int kOtherDelimiter = 1 + static_cast<int>(std::size(kDelimiters));

// The one byte of `text` when it is a single ASCII character other than a line break.
std::optional<char> singleByte(const QString& text) {
    // size() counts UTF-16 units, so empty text fails here as well. A character such as é (U+00E9)
    // is refused although its code would fit in a byte, since only values below 0x80 are accepted.
    // A tab passes.
    if (text.size() != 1 || text[0].unicode() >= 0x80 || text[0] == QLatin1Char('\n') || text[0] == QLatin1Char('\r'))
        return std::nullopt;
    return static_cast<char>(text[0].unicode());
}
}  // namespace

const std::vector<const char*>& ReopenWithDialog::commonEncodings() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The names are plain ASCII, which is why the constructor can convert them with
    // fromLatin1.
    static const std::vector<const char*> names = {
        "UTF-8",        "UTF-16LE",  "UTF-16BE", "windows-1252", "ISO-8859-1", "ISO-8859-15", "windows-1250",
        "windows-1251", "Shift_JIS", "GB18030",  "Big5",         "EUC-KR",     "KOI8-R"};
    return names;
}

// Fills every widget from `current` first and connects the change signals last. The widgets are
// the only record of the user's choices; options() reads them back when asked.
ReopenWithDialog::ReopenWithDialog(const LoadOptions& current, const std::vector<std::string>& jsonKeys,
                                   QWidget* parent)
    : QDialog(parent), base_(current) {
    setObjectName(QStringLiteral("reopenWithDialog"));
    setWindowTitle(Localization::text("reopen.title"));
    const QString automatic = Localization::text("reopen.auto");
    auto* form = new QFormLayout;

    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("encodingBox"));
    encoding_->setEditable(true);  // any ICU converter name may be typed
    // Typed text never becomes a list item, so item 0 stays "Automatic", the text options()
    // compares against.
    encoding_->setInsertPolicy(QComboBox::NoInsert);
    encoding_->addItem(automatic);
    for (const char* name : commonEncodings()) encoding_->addItem(QString::fromLatin1(name));
    // On an editable box this sets the edit text even when no item matches, so an encoding outside
    // the common list is still shown and read back.
    encoding_->setCurrentText(current.encoding.empty() ? automatic : QString::fromStdString(current.encoding));
    form->addRow(Localization::text("reopen.encoding"), encoding_);

    delimiter_ = new QComboBox(this);
    delimiter_->setObjectName(QStringLiteral("delimiterBox"));
    delimiter_->addItem(automatic);
    for (const DelimiterChoice& choice : kDelimiters) delimiter_->addItem(Localization::text(choice.key));
    delimiter_->addItem(Localization::text("reopen.other"));
    otherDelimiter_ = new QLineEdit(this);
    otherDelimiter_->setObjectName(QStringLiteral("otherDelimiterField"));
    otherDelimiter_->setMaxLength(1);
    otherDelimiter_->setFixedWidth(40);
    // Without a delimiter the box stays on index 0, "Automatic". A semicolon matches entry 1 and
    // selects index 2; a colon matches none, so index 5 is selected and the colon goes into the
    // side field.
    if (current.delimiter) {
        int index = kOtherDelimiter;
        for (int i = 0; i < static_cast<int>(std::size(kDelimiters)); ++i)
            if (kDelimiters[i].byte == *current.delimiter) index = 1 + i;
        delimiter_->setCurrentIndex(index);
        if (index == kOtherDelimiter) otherDelimiter_->setText(QString(QLatin1Char(*current.delimiter)));
    }
    auto* delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(delimiter_, 1);
    delimiterRow->addWidget(otherDelimiter_);
    form->addRow(Localization::text("reopen.delimiter"), delimiterRow);

    quotes_ = new QComboBox(this);
    quotes_->setObjectName(QStringLiteral("quotesBox"));
    // options() casts the index straight back to QuoteMode, so moving or inserting an item here
    // must go along with the same change in the enum.
    quotes_->addItems(
        {automatic, Localization::text("reopen.quotes_standard"), Localization::text("reopen.quotes_none")});
    quotes_->setCurrentIndex(static_cast<int>(current.quotes));  // the order of QuoteMode
    form->addRow(Localization::text("reopen.quotes"), quotes_);

    header_ = new QCheckBox(Localization::text("reopen.header"), this);
    header_->setObjectName(QStringLiteral("headerCheck"));
    // The box asks the opposite of the stored flag; options() inverts it again.
    header_->setChecked(!current.noHeader);
    form->addRow(QString(), header_);

    skip_ = new QSpinBox(this);
    skip_->setObjectName(QStringLiteral("skipBox"));
    skip_->setRange(0, std::numeric_limits<int>::max());
    // The comparison is made in 64 bits before the cast, so 3,000,000,000 shows as 2,147,483,647
    // instead of turning into some other int.
    skip_->setValue(static_cast<int>(std::min<std::uint64_t>(current.skipLines, std::numeric_limits<int>::max())));
    form->addRow(Localization::text("reopen.skip"), skip_);

    comment_ = new QLineEdit(QString::fromStdString(current.commentPrefix), this);
    comment_->setObjectName(QStringLiteral("commentField"));
    comment_->setPlaceholderText(Localization::text("reopen.comment_placeholder"));
    form->addRow(Localization::text("reopen.comment"), comment_);

    // With no key or a single one there is nothing to choose: jsonKey_ stays null and options()
    // keeps the key from base_.
    if (jsonKeys.size() > 1) {
        jsonKey_ = new QComboBox(this);
        jsonKey_->setObjectName(QStringLiteral("jsonKeyBox"));
        jsonKey_->addItem(Localization::text("reopen.json_largest"));
        for (const std::string& key : jsonKeys) jsonKey_->addItem(QString::fromStdString(key));
        // This box is not editable, so a key that is not in the list changes nothing and the first
        // item stays selected.
        if (!current.jsonKey.empty()) jsonKey_->setCurrentText(QString::fromStdString(current.jsonKey));
        form->addRow(Localization::text("reopen.json_key"), jsonKey_);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    reopen_ = buttons->addButton(Localization::text("reopen.reopen"), QDialogButtonBox::AcceptRole);
    reopen_->setObjectName(QStringLiteral("reopenButton"));
    reopen_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    // `form` was created without a parent; adding it to the dialog's own layout hands over its
    // ownership.
    column->addLayout(form);
    column->addWidget(buttons);

    // Connected only now, so filling the boxes above could not call updateAcceptable() before
    // reopen_ existed. The direct call below sets the first state in place of those missed
    // signals.
    connect(delimiter_, &QComboBox::currentIndexChanged, this, &ReopenWithDialog::updateAcceptable);
    connect(otherDelimiter_, &QLineEdit::textChanged, this, &ReopenWithDialog::updateAcceptable);
    connect(encoding_, &QComboBox::currentTextChanged, this, &ReopenWithDialog::updateAcceptable);
    updateAcceptable();
}

// Keeps Reopen disabled while the form holds a choice options() could not pass on. For the
// encoding only blank text is caught; whether the name is a known converter is not checked here.
void ReopenWithDialog::updateAcceptable() {
    const bool other = delimiter_->currentIndex() == kOtherDelimiter;
    otherDelimiter_->setEnabled(other);
    // The side field counts only while "Other" is selected, so leftover text in it cannot block
    // the other delimiters.
    const bool delimiterOk = !other || singleByte(otherDelimiter_->text()).has_value();
    reopen_->setEnabled(delimiterOk && !encoding_->currentText().trimmed().isEmpty());
}

LoadOptions ReopenWithDialog::options() const {
    // Starting from the copy keeps the fields that have no widget as they were passed in.
    LoadOptions options = base_;
    const QString encoding = encoding_->currentText().trimmed();
    // Compared by text, not by index, because the box is editable. "Automatic" becomes the empty
    // string, the same value the constructor shows as "Automatic".
    options.encoding = encoding == encoding_->itemText(0) ? std::string() : encoding.toStdString();
    const int delimiter = delimiter_->currentIndex();
    if (delimiter == 0) {
        options.delimiter.reset();
    } else if (delimiter == kOtherDelimiter) {
        // Unusable text gives an empty optional, the same as "Automatic". Reopen is disabled in
        // that state, so accepting through the button does not get here with it.
        options.delimiter = singleByte(otherDelimiter_->text());
    } else {
        // Undoes the offset for "Automatic": index 2 reads entry 1, the semicolon.
        options.delimiter = kDelimiters[delimiter - 1].byte;
    }
    options.quotes = static_cast<QuoteMode>(quotes_->currentIndex());
    options.noHeader = !header_->isChecked();
    options.skipLines = static_cast<std::uint64_t>(skip_->value());
    options.commentPrefix = comment_->text().toStdString();
    // The first item, the one labelled by "reopen.json_largest", is stored as an empty key.
    if (jsonKey_)
        options.jsonKey = jsonKey_->currentIndex() == 0 ? std::string() : jsonKey_->currentText().toStdString();
    return options;
}
