// The small data services of the data module: word search, captions, finishes, groups, pipe and
// outlet look-ups, data-sheet links and part size texts.
#include "book/TDBmod.h"

#include "shared/NumberText.h"
#include "shared/SystemServices.h"

namespace {

// The backslash escape matches ContainsPattern, so a typed % or _ is matched literally.
QString likeCondition(const QString& fieldName) {
    return fieldName + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

const QHash<QString, QString>& spanishCaptions() {
    // Built once, on first use. TranslateLabel looks up the trimmed English caption here.
    static const QHash<QString, QString> captions{
        {QStringLiteral("Abbr"), QStringLiteral("Abre")},
        {QStringLiteral("Size"), QStringLiteral("Tamaño")},
        {QStringLiteral("Description"), QStringLiteral("Descripción")},
        {QStringLiteral("Finish"), QStringLiteral("Acabado")},
        {QStringLiteral("Price"), QStringLiteral("Precio")},
        {QStringLiteral("These prices are subject to change without notice"),
         QStringLiteral("Estos precios son susceptibles cambiar sin nota")},
        {QStringLiteral("Effective"), QStringLiteral("Efectivo")},
        {QStringLiteral("Net Price List"), QStringLiteral("Lista de Precio neto")},
        {QStringLiteral("Group"), QStringLiteral("Grupo")},
        {QStringLiteral("Category"), QStringLiteral("Categoría")},
        {QStringLiteral("Price Book"), QStringLiteral("Valore el Libro")},
        {QStringLiteral("Page"), QStringLiteral("Página")},
        {QStringLiteral("Old Price"), QStringLiteral("Precio viejo")},
        {QStringLiteral("CATEGORIES"), QStringLiteral("CATEGORIAS")},
        {QStringLiteral("GROUPS"), QStringLiteral("GRUPOS")},
        {QStringLiteral("Effective date not assigned"), QStringLiteral("La fecha de vigencia no asignó")},
    };
    return captions;
}

// Blanks and control characters at both ends go, as the program's trim always did.
QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Everything at or below U+0020 counts as blank, so "\t Pipe\r\n" gives "Pipe".
    while (start < end && text.at(start).unicode() <= u' ')
        ++start;
    while (end > start && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

QString abbreviation8(const QVariant& abbreviation) {
    // Abbreviations are compared on their first eight characters, trimmed. A null gives an empty
    // string.
    return abbreviation.isNull() ? QString() : abbreviation.toString().left(8).trimmed();
}

bool truthAt(const DataSet& ds, qsizetype row, int column) {
    // A missing column (index -1) reads as false. Otherwise any non-zero integer counts as true.
    return column >= 0 && ds.valueAt(row, column).toLongLong() != 0;
}

} // namespace

// Example: "50%_off" gives "%50\%\_off%". The reserve covers the two outer % signs.
QString ContainsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

// Falls back to the single LIKE when the synonym table is closed, lacks a Word or Group column, or
// has no row whose Word equals the typed word exactly (case-sensitive).
SqlCondition TDBmod::WordCondition(const QString& fieldName, const QString& word) const {
    SqlCondition condition{likeCondition(fieldName), {ContainsPattern(word)}};
    if (!adsSynonyms.isOpen())
        return condition;
    const int wordColumn = adsSynonyms.fieldIndex(QStringLiteral("Word"));
    const int groupColumn = adsSynonyms.fieldIndex(QStringLiteral("Group"));
    if (wordColumn < 0 || groupColumn < 0)
        return condition;

    const qsizetype rows = adsSynonyms.recordCount();
    qsizetype found = -1;
    // A linear scan; the first matching row wins.
    for (qsizetype row = 0; row < rows && found < 0; ++row) {
        if (adsSynonyms.valueAt(row, wordColumn).toString() == word)
            found = row;
    }
    if (found < 0)
        return condition;

    // The table is read in group order: the group's words stand together from its first row on.
    const QString group = adsSynonyms.valueAt(found, groupColumn).toString();
    // The run starts at the group's first row anywhere in the table and ends at the first row of
    // another group. A group split across the table contributes only its first run.
    qsizetype first = 0;
    while (first < rows && adsSynonyms.valueAt(first, groupColumn).toString() != group)
        ++first;
    // Example: "red" in a group holding "red" and "crimson" gives "(Desc LIKE ? ESCAPE '\' OR Desc
    // LIKE ? ESCAPE '\' OR Desc LIKE ? ESCAPE '\') " with %red%, %red%, %crimson%.
    condition.text = QLatin1Char('(') + condition.text;
    for (qsizetype row = first; row < rows && adsSynonyms.valueAt(row, groupColumn).toString() == group; ++row) {
        condition.text += QStringLiteral(" OR ") + likeCondition(fieldName);
        condition.params << ContainsPattern(adsSynonyms.valueAt(row, wordColumn).toString());
    }
    condition.text += QStringLiteral(") ");
    return condition;
}

SqlCondition TDBmod::WordFilter(const QString& fieldName, const QString& searchText) const {
    QString rest = trimmed(searchText);
    if (rest.isEmpty())
        return {};
    SqlCondition filter{QStringLiteral(" "), {}};
    const auto append = [&](const QString& word) {
        const SqlCondition condition = WordCondition(fieldName, word);
        filter.text += condition.text;
        filter.params += condition.params;
    };
    // Only spaces split words, so a tab inside the text stays part of a word. Re-trimming each
    // remainder collapses runs of blanks, and " AND " goes only between words.
    qsizetype blank = rest.indexOf(QLatin1Char(' '));
    while (blank >= 0) {
        append(rest.left(blank));
        filter.text += QStringLiteral(" AND ");
        rest = trimmed(rest.mid(blank + 1));
        blank = rest.indexOf(QLatin1Char(' '));
    }
    append(rest);
    return filter;
}

QString TDBmod::TranslateLabel(const QString& caption) const {
    const QString text = trimmed(caption);
    if (!m_spanish)
        return text;
    // A caption that is not in the table comes back trimmed and in English.
    return spanishCaptions().value(text, text);
}

QString TDBmod::FinishLabel(const QVariant& finish) {
    const QString text = finish.isNull() ? QString() : finish.toString();
    if (text == QLatin1String("Black"))
        return QStringLiteral("Blk");
    if (text == QLatin1String("Galvanized"))
        return QStringLiteral("Glv");
    // The lookup ignores case. An empty or null finish, an unknown one, or a closed Finishes table
    // all give "Blk".
    if (!text.isEmpty() && adsFinishes.isOpen() &&
        adsFinishes.locate(QStringLiteral("Finish"), text, DataSet::CaseInsensitive))
        return adsFinishes.text(QStringLiteral("LabelFinish"));
    return QStringLiteral("Blk");
}

bool TDBmod::locateGroup(const QString& groupCode) {
    // The locate moves adsGroups' current row, and the callers below read that row's fields. A
    // groups table without a PN column answers not found.
    return adsGroups.isOpen() && adsGroups.hasField(QStringLiteral("PN")) &&
           adsGroups.locate(QStringLiteral("PN"), groupCode);
}

QString TDBmod::GroupNameOf(const QString& groupCode) {
    if (!locateGroup(groupCode))
        return {};
    return adsGroups.text(m_spanish ? QStringLiteral("GroupName_Spanish") : QStringLiteral("GroupName"));
}

double TDBmod::GroupListMarkUp(const QString& groupCode) {
    if (!locateGroup(groupCode))
        return 1.0;
    // An unknown group, or a value of zero or less, gives 1.0, so multiplying a price by it leaves
    // the price unchanged.
    const double value = adsGroups.number(QStringLiteral("ListMarkUp"));
    return value > 0 ? value : 1.0;
}

double TDBmod::GroupOnFactor(const QString& groupCode) {
    if (!locateGroup(groupCode))
        return 1.0;
    const double value = adsGroups.number(QStringLiteral("OnFactorDiscount"));
    return value > 0 ? value : 1.0;
}

void TDBmod::OpenTechSpec(const QVariant& abbreviation) {
    if (abbreviation.isNull() || !adsPartsAbbrs.isOpen())
        return;
    const QString abbr = abbreviation.toString();
    // The current row is tried first to skip a search. It is checked again after the locate,
    // because a failed locate need not leave the cursor on the abbreviation.
    if (adsPartsAbbrs.text(QStringLiteral("Abbr")) != abbr)
        adsPartsAbbrs.locate(QStringLiteral("Abbr"), abbr);
    if (adsPartsAbbrs.text(QStringLiteral("Abbr")) != abbr)
        return;
    OpenWebAddress(adsPartsAbbrs.text(QStringLiteral("TechSpecURL")));
}

bool TDBmod::LocatePipe(const QVariant& abbreviation) {
    const QString abbr = abbreviation.isNull() ? QString() : abbreviation.toString();
    if (abbr.isEmpty() || !adsPipe.isOpen())
        return false;
    // If the current row already holds the abbreviation, it answers true without moving. After a
    // successful locate, later reads of adsPipe see the pipe's row.
    if (!adsPipe.eof() && adsPipe.text(QStringLiteral("Abbr")) == abbr)
        return true;
    return adsPipe.locate(QStringLiteral("Abbr"), abbr);
}

bool TDBmod::IsOutlet(const QVariant& abbreviation) {
    return adsWeldOutlet.isOpen() && adsWeldOutlet.locate(QStringLiteral("Abbr"), abbreviation8(abbreviation));
}

QString TDBmod::OutletForBranch(const QVariant& abbreviation, const QString& fabNumber) {
    const QString result = abbreviation8(abbreviation);
    // A fab number "0", a closed table or an outlet that is not listed returns the abbreviation as
    // given, cut to eight characters and trimmed.
    if (fabNumber == QLatin1String("0") || !adsWeldOutlet.isOpen() ||
        !adsWeldOutlet.locate(QStringLiteral("Abbr"), result))
        return result;
    const DataSet& outlets = adsWeldOutlet;
    const int abbrColumn = outlets.fieldIndex(QStringLiteral("Abbr"));
    const int groupColumn = outlets.fieldIndex(QStringLiteral("Group"));
    // For example "Branch3" for fab number 3. When that column is missing, truthAt reads false
    // everywhere, so both loops fall through to the abbreviation itself.
    const int branchColumn = outlets.fieldIndex(QStringLiteral("Branch") + fabNumber);
    if (groupColumn < 0)
        return result;
    const QVariant group = outlets.valueAt(outlets.recNo(), groupColumn);

    // The outlet itself, when this branch makes it.
    for (qsizetype row = outlets.recNo(); row < outlets.recordCount(); ++row) {
        if (outlets.valueAt(row, groupColumn) != group || outlets.valueAt(row, abbrColumn).toString() != result)
            break;
        if (truthAt(outlets, row, branchColumn))
            return outlets.valueAt(row, abbrColumn).toString();
    }
    // Otherwise the first outlet of the same group that the branch makes.
    for (qsizetype row = 0; row < outlets.recordCount(); ++row) {
        if (outlets.valueAt(row, groupColumn) == group && truthAt(outlets, row, branchColumn))
            return outlets.valueAt(row, abbrColumn).toString();
    }
    return result;
}

QString SizesText(const QVariant& size1, const QVariant& size2, const QVariant& size3, const QVariant& size4) {
    const auto sizeText = [](const QVariant& value) {
        QString text = value.isNull() ? QString() : value.toString().trimmed();
        // Sizes shorter than three characters are padded to three. Example: "2", "1", "", ""
        // builds "2  " + " x 1  " + six blanks, trimmed to "2   x 1".
        if (text.size() < 4)
            text = text.leftJustified(3, QLatin1Char(' '));
        return text;
    };
    const auto absent = [](const QString& text) {
        return text.trimmed().isEmpty() || (LeadingInt(text.trimmed()) == 0 && TextToNumber(text.trimmed()) < 0.2);
    };
    const QString blanks(3, QLatin1Char(' '));
    const QString first = sizeText(size1);
    // An absent first size leaves three blanks that the final trim removes: "", "4" gives "x 4".
    QString result = absent(first) ? blanks : first;
    for (const QVariant* size : {&size2, &size3, &size4}) {
        const QString text = sizeText(*size);
        result += absent(text) ? blanks : QStringLiteral(" x ") + text;
    }
    return result.trimmed();
}
