/*
 * Keeps the program's settings in a text file of bracketed sections and key=value lines at
 * StorePath(). GetSetting, SaveSetting and DeleteSetting each read and parse the whole file into
 * an ordered list of sections and work on that copy; the two that change it write it all back
 * through WriteWholeFile, and nothing is cached between calls. Section and key names match without
 * regard to case. A file that cannot be read or written raises KorError 75. SingleText and
 * TextToNumber turn numbers into and out of the stored text.
 */
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "error/korerror.h"
#include "wholefile/wholefile.h"

namespace Settings {
namespace {

struct Entry {
    QString key;
    QString value;
};
struct Section {
    QString name;
    std::vector<Entry> entries;
};
using Store = std::vector<Section>;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

[[noreturn]] void accessError(const QString& what) {
    throw KorError(75, KorError::standardDescription(75), ("Settings: " + what + " " + StorePath()).toStdString());
}

// Names escape what would end them or change the line's meaning; values only
// the line breaks and the backslash, and are quoted when blanks at either end
// must survive. Any other backslash is kept as written, so a path typed into
// the file by hand reads back as typed.
QString escape(const QString& s, bool name) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (name && (c == '=' || c == '[' || c == ']' || c == ';' || c == '#')) out += QString("\\") + c;
        else if (name && c == ' ' && (i == 0 || i == s.size() - 1)) out += "\\s";
        else out += c;
    }
    return out;
}

QString unescape(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        // Only the escapes escape() makes are decoded; any other backslash, and one at the very
        // end, is copied as it stands, so C:\temp reads back unchanged.
        if (c == '\\' && i + 1 < s.size()) {
            QChar n = s[i + 1];
            if (n == 'n') { out += '\n'; ++i; continue; }
            if (n == 'r') { out += '\r'; ++i; continue; }
            if (n == 's') { out += ' '; ++i; continue; }
            if (n == '\\' || n == '=' || n == '[' || n == ']' || n == ';' || n == '#') { out += n; ++i; continue; }
        }
        out += c;
    }
    return out;
}

QString valueText(const QString& v) {
    QString e = escape(v, false);
    // A value starting with a quote is quoted as well, so that valueFrom's stripping of one pair
    // leaves its own quotes: "a", quotes included, is written as ""a"".
    bool quote = !e.isEmpty() && (e.front().isSpace() || e.back().isSpace() || e.front() == '"');
    return quote ? '"' + e + '"' : e;
}

QString valueFrom(QString raw) {
    raw = raw.trimmed();
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.mid(1, raw.size() - 2);
    return unescape(raw);
}

// Index of the first '=' that is not escaped, or -1.
int separatorAt(const QString& line) {
    for (int i = 0; i < line.size(); ++i) {
        // Skips the character after a backslash, so in a\=b=c the separator found is the second
        // '=', at index 4.
        if (line[i] == '\\') ++i;
        else if (line[i] == '=') return i;
    }
    return -1;
}

Section* findSection(Store& store, const QString& name) {
    for (auto& s : store)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

Store parse(const QString& text) {
    Store store;
    Section* current = nullptr;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) continue;
        // A line ending in an escaped bracket is not a header; it is read as an entry or ignored.
        if (t.startsWith('[') && t.endsWith(']') && !t.endsWith("\\]")) {
            QString name = unescape(t.mid(1, t.size() - 2));
            // A section named twice in the file is merged into the first; current is taken again
            // after each push_back because growing the vector may move the sections.
            current = findSection(store, name);
            if (!current) {
                store.push_back({name, {}});
                current = &store.back();
            }
            continue;
        }
        int eq = separatorAt(t);
        // A key must be non-empty: a line starting with '=' gives eq 0 and is skipped, as is any
        // entry before the first section.
        if (!current || eq <= 0) continue;  // stray text: not ours, ignored
        current->entries.push_back({unescape(t.left(eq).trimmed()), valueFrom(t.mid(eq + 1))});
    }
    return store;
}

Store load() {
    QFile f(StorePath());
    // No file yet reads as no settings; the folder is made only on the first write.
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) accessError("cannot read");
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) accessError("cannot read");
    // A UTF-8 byte order mark, as some editors add, is dropped so that the first line parses.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return parse(QString::fromUtf8(bytes));
}

void write(const Store& store) {
    QString path = StorePath();
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) accessError("cannot create the folder of");
    QString text;
    for (const auto& s : store) {
        // A blank line separates sections.
        if (!text.isEmpty()) text += '\n';
        text += '[' + escape(s.name, true) + "]\n";
        for (const auto& e : s.entries) text += escape(e.key, true) + '=' + valueText(e.value) + '\n';
    }
    if (!WriteWholeFile(path, text.toUtf8())) accessError("cannot write");
}

}  // namespace

QString StorePath() {
    // KORVANE_SETTINGS, when set and non-empty, names the file directly.
    QString env = qEnvironmentVariable("KORVANE_SETTINGS");
    if (!env.isEmpty()) return env;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/" + Application + "/" + Application + ".ini";
}

QString GetSetting(const QString& section, const QString& key, const QString& defaultText) {
    Store store = load();
    // With a key repeated in a section, the first one is returned; SaveSetting also changes only
    // the first, while DeleteSetting removes them all.
    if (Section* s = findSection(store, section))
        for (const auto& e : s->entries)
            if (sameName(e.key, key)) return e.value;
    return defaultText;
}

void SaveSetting(const QString& section, const QString& key, const QString& text) {
    Store store = load();
    Section* s = findSection(store, section);
    if (!s) {
        store.push_back({section, {}});
        s = &store.back();
    }
    bool found = false;
    for (auto& e : s->entries)
        if (sameName(e.key, key)) {
            e.value = text;
            found = true;
            break;
        }
    if (!found) s->entries.push_back({key, text});
    write(store);
}

void DeleteSetting(const QString& section, const QString& key) {
    Store store = load();
    Section* s = findSection(store, section);
    if (!s) return;
    auto before = s->entries.size();
    std::erase_if(s->entries, [&](const Entry& e) { return sameName(e.key, key); });
    // Nothing is written when no entry matched.
    if (s->entries.size() != before) write(store);
}

QString SingleText(float v) {
    if (v == 0) return "0";
    // Tries 7, 8 and 9 significant digits and keeps the first that reads back as the same float, 9
    // in any case. For 0.1f, 7 digits give "0.1", which reads back exactly.
    for (int digits = 7; digits <= 9; ++digits) {
        QString t = QString::number(double(v), 'G', digits);
        if (t.toFloat() == v || digits == 9) return t;
    }
    return {};
}

QString IntegerText(long long v) { return QString::number(v); }

std::optional<double> TextToNumber(const QString& text) {
    QString t = text.trimmed();
    // At most one comma or dot is allowed, and a comma is a decimal point: "1,5" gives 1.5, while
    // "1,000.5" is refused.
    int commas = t.count(','), dots = t.count('.');
    if (commas + dots > 1) return std::nullopt;
    t.replace(',', '.');
    // Only the plain decimal form: from_chars alone would also take "inf",
    // "nan" and hexadecimal digits.
    std::string s = t.toStdString();
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = 0;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
        if (s[i] != '.') ++mantissa;
        ++i;
    }
    if (mantissa == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
        if (exp == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const char* b = s.c_str();
    // from_chars takes no leading plus sign, so it is stepped over.
    if (*b == '+') ++b;
    double v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small a magnitude reads as zero; too large is no number we keep.
        auto e = s.find_first_of("eE");
        // Example: "1e-400" gives 0, while "1e400" gives no number.
        if (e != std::string::npos && s.find('-', e) != std::string::npos) return 0.0;
        return std::nullopt;
    }
    if (r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return std::nullopt;
    return v;
}

}  // namespace Settings
