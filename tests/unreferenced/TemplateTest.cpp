/*
 * Renders small templates from a temporary folder and compares the whole page text, error messages
 * included. A test writes a template file, fills a page object's nested tables and asks for the
 * body; includes, repeat blocks, value marks and IF conditions are worked out on the way. A page
 * object gives one successful render, whereas the file cache and the folder word are static and
 * shared by all pages, so the fixture resets both before a test. The last part checks the quicker
 * condition step against a plain one that scans the whole text again after every block.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/TempDataFolder.h"
#include "unreferenced/DataTable.h"
#include "unreferenced/PageData.h"
#include "unreferenced/Template.h"

namespace fs = std::filesystem;
using platform::reflection::Value;

namespace {

// Later entries with the same key go through set again, in the order given.
HashtablePtr table(std::initializer_list<std::pair<std::string, Value>> entries) {
    auto made = std::make_shared<Hashtable>();
    for (const auto& [key, value] : entries) made->set(key, value);
    return made;
}

// Rows keyed like converted lists, from the given row tables.
HashtablePtr rows(std::initializer_list<HashtablePtr> list) {
    auto made = std::make_shared<Hashtable>();
    std::size_t i = 0;
    // The key is the row number padded with zeros to ten digits, such as 0000000003. Padding makes
    // text order equal row order; without it row 10 would sort before row 2.
    for (const auto& row : list) made->set(PageData::rowKey(i++), row);
    return made;
}

// The list of operators that follows errors 3010 and 3011, compared character by character.
// Operators with % compare numbers, the others compare texts.
const std::string kOperators =
    "<br />表达式列表<br />%< 表示 数字小于<br />%<= 表示 数字小于等于<br />%<> 表示 数字不等于<br />"
    "%== 表示 数字等于<br />%> 表示 数字大于<br />%>= 表示 数字大于等于<br />-= 表示 字符不包含<br />"
    "<> 表示 字符不等于<br />=- 表示 字符包含<br />== 表示 字符等于<br />";

class TemplateTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        // The cache is static and outlives a test, and page.html is used again and again, so an
        // entry left by an earlier test must not be found here.
        Template::TemplateBox.clear();
        Template::TemplateDirPath = "Template";
        // Files are read from HTMLTPL, while the word in TemplateDirPath appears only in the base
        // tag and in messages; the expected texts therefore say /Template/.
        folder_ = root() + "HTMLTPL/";
    }

    void put(const std::string& name, const std::string& text) { writeFile(folder_ + name, text); }

    // The page data every case of the mark-up table renders against.
    static void fill(Template& page) {
        auto& data = *page.TplData();
        data.set("name", "Ann");
        data.set("num", int32_t(10));
        // These two keys sit on either side of the longest name a mark may have.
        data.set(std::string(41, 'x'), "forty-one");
        data.set(std::string(42, 'y'), "forty-two");
        // An unclosed bracket and a plus would upset a search that took the name for a regular
        // expression.
        data.set("p(q+r", "odd name");
        data.set("list", rows({table({{"Value", "L1"}}), table({{"Value", "L2"}})}));
        // A table without rows is a different case from a missing path, although both render as
        // nothing.
        data.set("empty", std::make_shared<Hashtable>());
        data.set("items", rows({table({{"qty", int32_t(1)}}), table({{"qty", int32_t(2)}}), table({{"qty", int32_t(3)}})}));
        data.set("users", rows({table({{"name", "u0"}}), table({{"name", "u1"}}), table({{"name", "u2"}}),
                                table({{"name", "u3"}})}));
        // With the condition %> 4 the rows 5 and 12 stay. Compared as text, 12 would come before 4
        // and be lost.
        data.set("checks", rows({table({{"num", int32_t(1)}}), table({{"num", int32_t(5)}}), table({{"num", int32_t(12)}})}));
        // Twelve rows added last to first: the keys' order is the rows' order.
        auto twelve = std::make_shared<Hashtable>();
        // Filled backwards so that only sorting by key, not the order of insertion, can give 0 to
        // 11. More than ten rows are needed to bring in a two-digit number.
        for (int i = 11; i >= 0; --i) twelve->set(PageData::rowKey(i), table({{"Value", int32_t(i)}}));
        data.set("twelve", twelve);
        data.set("outer", rows({table({{"Value", "o1"}}), table({{"Value", "o2"}})}));
        data.set("inner", rows({table({{"Value", "i"}})}));
    }

    // Writes the text over page.html and takes a new Template, because an object that has rendered
    // cannot do so again. The base tag is off by default here, which keeps its line out of the
    // expected pages.
    std::string render(const std::string& text, bool autoBase = false) {
        put("page.html", text);
        Template page;
        page.AutoBase(autoBase);
        fill(page);
        return page.TplBody("page.html");
    }

    std::string folder_;
};

struct Case {
    const char* what;
    const char* tpl;
    // A std::string, unlike its neighbours, because some expected pages are joined at run time
    // with the operator list.
    std::string page;
};

TEST_F(TemplateTest, MarkUp) {
    const std::string x41(41, 'x');
    const std::string y42(42, 'y');
    // In a row, [% $name %] gives the field's path and [% name %] its value: the first user yields
    // users.0000000000.name and u0. A mark that finds nothing stays on the page with its inner
    // spacing reduced to one blank, so the reader sees which name failed. Trailing blanks on a
    // line survive, while indentation and inner blank lines go.
    const Case cases[] = {
        {"non-marks stay as written", "[% a %] [%a.b%] <!--BEGIN list--> <!--IF a == a-->\n",
         "[% a %] [%a.b%] <!--BEGIN list--> <!--IF a == a-->\n"},
        {"a value mark", "Hi [%   name %]!\n", "Hi Ann!\n"},
        {"keywords in any case, block names exact", "<!-- begin list -->\n[% Value %]\n<!-- END list -->\n",
         "L1\nL2\n"},
        {"a block without rows", "a<!-- BEGIN empty -->\nrow\n<!-- END empty -->b\n", "ab\n"},
        {"an empty row template", "a<!-- BEGIN list --><!-- END list -->b\n", "ab\n"},
        {"a block whose path is missing or no table", "<!-- BEGIN nothing -->\nx\n<!-- END nothing -->"
                                                      "<!-- BEGIN name -->\nx\n<!-- END name -->\n", "\n"},
        {"rows in key order", "<!-- BEGIN twelve -->\n[% Value %],\n<!-- END twelve -->\n",
         "0,\n1,\n2,\n3,\n4,\n5,\n6,\n7,\n8,\n9,\n10,\n11,\n"},
        {"row names, values and paths",
         "<!-- BEGIN users -->\n[% $name %]=[% name %];\n<!-- END users -->\n[% users.0000000003.name %]\n",
         "users.0000000000.name=u0;\nusers.0000000001.name=u1;\nusers.0000000002.name=u2;\nusers.0000000003.name=u3;\n"
         "u3\n"},
        {"the qty field name", "<!-- BEGIN items -->\n<i name='[% $qty %]'>\n<!-- END items -->\n",
         "<i name='items.0000000000.qty'>\n<i name='items.0000000001.qty'>\n<i name='items.0000000002.qty'>\n"},
        {"an unresolved mark, in a row and on the page",
         "<!-- BEGIN list -->\n[%  nope  %][%\tdeep.er %]\n<!-- END list -->\n",
         "[% nope %][% deep.er %]\n[% nope %][% deep.er %]\n"},
        {"a name holding ( and +", "[% p(q+r %] [% x(y+ %]\n", "odd name [% x(y+ %]\n"},
        {"inner blocks are copied into every row and expanded later",
         "<!-- BEGIN outer -->\n[% Value %]:<!-- BEGIN inner -->\n[% Value %]\n<!-- END inner -->\n<!-- END outer -->\n",
         "o1:i\no2:i\n"},
        {"an inner block whose name is no name stays a comment",
         "<!-- BEGIN list -->\n<!-- BEGIN -x -->y<!-- END -x -->\n<!-- END list -->\n",
         "<!-- BEGIN -x -->y<!-- END -x -->\n<!-- BEGIN -x -->y<!-- END -x -->\n"},
        {"blank lines and indentation go", "a  \n\n   b\n\t\tc\n\n", "a  \nb\nc\n\n"},
        {"Tpl_BASE and the Init table", "[% Tpl_BASE %]|[% Init.HOST_PATH %]|\n",
         "<BASE href='/Template/page.html'>|[% Init.HOST_PATH %]|\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.tpl), c.page) << c.what;
    // 41 characters make a name, 42 do not; a block name has 41 at most.
    EXPECT_EQ(render("[% " + x41 + " %] [% " + y42 + " %]\n"), "forty-one [% " + y42 + " %]\n");
    EXPECT_EQ(render("<!-- BEGIN " + std::string(42, 'b') + " -->\n<!-- END list -->\n"),
              "Err:T00302 缺少开始标记 [END list] 在行 (1)");
}

TEST_F(TemplateTest, Conditions) {
    // The checks on marks have an order. An odd number of marks gives 3007 first, even where ends
    // outnumber starts; with an even number, too many starts give 3001 and too many ends 3002;
    // equal numbers in the wrong order give 3008. The eleven-digit figures are offsets in the
    // text: in the case of three marks the start takes 18 characters and the a one, so the first
    // end is at 19 and, 15 characters later, the second at 34.
    const Case cases[] = {
        {"numbers: 10 %> 9", "<!-- IF 10 %> 9 -->yes<!-- END IF -->\n", "yes\n"},
        {"texts: 10 == 010", "<!-- IF 10 == 010 -->yes<!-- END IF -->\n", "\n"},
        {"numbers: 10 %== 010", "<!-- IF 10 %== 010 -->yes<!-- END IF -->\n", "yes\n"},
        {"a =- b", "<!-- IF a =- b -->yes<!-- END IF -->\n", "\n"},
        {"ab =- b", "<!-- IF ab =- b -->yes<!-- END IF -->\n", "yes\n"},
        {"ab -= b", "<!-- IF ab -= b -->yes<!-- END IF -->\n", "\n"},
        {"case matters", "<!-- if Ann <> ann -->yes<!-- end if -->\n", "yes\n"},
        {"values put in first", "<!-- IF [% num %] %>= 10 -->[% name %]<!-- END IF -->\n", "Ann\n"},
        {"an unresolved operand counts as true", "<!-- IF [% none %] == x -->kept<!-- END IF -->\n", "kept\n"},
        {"NaN equals NaN only", "<!-- IF NaN %== NaN -->a<!-- END IF --><!-- IF NaN %<> 1 -->b<!-- END IF -->\n",
         "a\n"},
        {"innermost first",
         "<!-- IF 1 %< 2 -->(<!-- IF x == y -->no<!-- END IF -->)<!-- END IF -->\n", "()\n"},
        {"start, end, start, end",
         "<!-- IF 1 == 1 -->a<!-- END IF --><!-- IF 1 == 2 -->b<!-- END IF -->\n", "a\n"},
        {"a condition per repeat row",
         "<!-- BEGIN checks -->\n<!-- IF [% num %] %> 4 -->[% num %];<!-- END IF -->\n<!-- END checks -->\n",
         "\n5;\n12;\n"},
        {"10 > 9: no such operator", "<!-- IF 10 > 9 -->yes<!-- END IF -->\n",
         "ERR:3010 无法找到表达式判定语句 [IF 10 > 9]" + kOperators},
        {"abc %> 1: not a number", "<!-- IF abc %> 1 -->yes<!-- END IF -->\n",
         "ERR:3011 条件表达式错误 [IF abc %> 1]" + kOperators},
        {"three marks",
         "<!-- IF 1 == 1 -->a<!-- END IF --><!-- END IF -->\n",
         "ERR:3007 缺少标记 [IF]<br /><br />00000000000 => 开始 ***** 1 == 1<br />00000000019 => 结束 ***** ${body}"
         "<br />00000000034 => 结束 ***** ${body}"},
        {"end before start", "<!-- END IF --><!-- IF a == a -->\n",
         "ERR:3008 标记对应错误<br /><br />00000000000 => 结束 ***** ${body}<br />00000000015 => 开始 ***** a == a"},
        {"more starts", "<!-- IF a == a --><!-- IF a == a --><!-- IF a == a --><!-- END IF -->\n",
         "ERR:3001 缺少结束标记 [IF] (有多余的开始标记）<br /><br />00000000000 => 开始 ***** a == a"
         "<br />00000000018 => 开始 ***** a == a<br />00000000036 => 开始 ***** a == a"
         "<br />00000000054 => 结束 ***** ${body}"},
        {"more ends", "<!-- END IF --><!-- END IF -->\n",
         "ERR:3002 缺少开始标记 [IF] (有多余的结束标记）<br /><br />00000000000 => 结束 ***** ${body}"
         "<br />00000000015 => 结束 ***** ${body}"},
        {"operands too long for a start mark leave the end mark alone",
         "<!-- IF [% x41 %] == a -->x<!-- END IF -->\n", ""},
    };
    for (const auto& c : cases) {
        std::string tpl = c.tpl;
        std::string page = c.page;
        // The table holds only the label of this case; its text is built here because the operand
        // needs exactly 42 characters. The start mark is then not recognised, and the end mark
        // stands at 8 + 42 + 9 + 1 = 60.
        if (std::string(c.what).rfind("operands too long", 0) == 0) {
            tpl = "<!-- IF " + std::string(42, 'z') + " == a -->x<!-- END IF -->\n";
            page = "ERR:3007 缺少标记 [IF]<br /><br />00000000060 => 结束 ***** ${body}";
        }
        EXPECT_EQ(render(tpl), page) << c.what;
    }
}

TEST_F(TemplateTest, RepeatBlockMarkErrors) {
    const Case cases[] = {
        {"List does not pair with list", "<!-- BEGIN List -->\nx\n<!-- END list -->\n",
         "Err:T00301 缺少结束标记 [BEGIN List] 在行 (1)"},
        {"a start mark that opens line 5 counts on line 4", "1\n2\n3\n4\n<!-- BEGIN list -->\n",
         "Err:T00301 缺少结束标记 [BEGIN list] 在行 (4)"},
        {"a start mark inside line 5", "1\n2\n3\n4\nab<!-- BEGIN list -->\n",
         "Err:T00301 缺少结束标记 [BEGIN list] 在行 (5)"},
        {"an end mark without start, opening line 2", "a\n<!-- END list -->\n",
         "Err:T00302 缺少开始标记 [END list] 在行 (1)"},
        {"two starts and one end: the inner pair, then the rest",
         "<!-- BEGIN list -->\nx\nx\n<!-- BEGIN list -->\ny\n<!-- END list -->\n",
         "Err:T00301 缺少结束标记 [BEGIN list] 在行 (1)"},
        {"crossed names", "<!-- BEGIN list -->\n<!-- BEGIN empty -->\n<!-- END list -->\n<!-- END empty -->\n",
         "Err:T00301 缺少结束标记 [BEGIN empty] 在行 (1)"},
        {"an end before its start ends instead of looping", "z\nz<!-- END list -->\n<!-- BEGIN list -->\n",
         "Err:T00302 缺少开始标记 [END list] 在行 (2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.tpl), c.page) << c.what;
}

TEST_F(TemplateTest, IncludesAndTheTemplateFolder) {
    // The header includes itself, so a renderer that followed includes to any depth would never
    // finish. The inner mark has to come out as plain text.
    put("header.html", "<h1>[% name %]</h1>\n<!-- !INCLUDE header.html -->\n");
    put("raw.html", "[% name %]\n");
    // One leading slash is dropped, so /Header.HTML finds header.html and //etc/hostname is
    // reported as /etc/hostname. A post-include goes in after the value marks are done: its own [%
    // name %] stays while the page's becomes Ann. Codes T00201 and T00202 tell the two kinds of
    // include apart.
    const Case cases[] = {
        {"a pre-include is rendered, one level deep", "<!-- !INCLUDE /Header.HTML -->\n",
         "<h1>Ann</h1>\n<!-- !INCLUDE header.html -->\n\n"},
        {"a post-include is raw", "<!-- INCLUDE raw.html -->|[% name %]\n", "[% name %]\n|Ann\n"},
        {"a missing pre-include", "<!-- !INCLUDE none.html -->\n", "Err:T00201 找不到模板文件(none.html)！"},
        {"a missing post-include", "<!-- INCLUDE none.html -->\n", "Err:T00202 找不到模板文件(none.html)！"},
        {"no climbing out of the folder", "<!-- !INCLUDE ../secret.html -->\n",
         "Err:T00201 找不到模板文件(../secret.html)！"},
        {"no absolute name", "<!-- INCLUDE //etc/hostname -->\n", "Err:T00202 找不到模板文件(/etc/hostname)！"},
    };
    // The file really exists one level up, so the error in the climbing case comes from the
    // refusal and not from a missing file.
    writeFile(root() + "secret.html", "secret\n");
    for (const auto& c : cases) EXPECT_EQ(render(c.tpl), c.page) << c.what;

    // A link inside the folder that leads out of it is no template either.
    fs::create_symlink(root() + "secret.html", folder_ + "link.html");
    EXPECT_EQ(render("<!-- INCLUDE link.html -->\n"), "Err:T00202 找不到模板文件(link.html)！");
    Template page;
    EXPECT_EQ(page.TplBody("link.html"), "ERR:400.001 找不到模板文件：/Template/link.html");
    // The same object is asked a second time: a template that was not found does not use up its
    // one render.
    EXPECT_EQ(page.TplBody("../secret.html"), "ERR:400.001 找不到模板文件：/Template/../secret.html");
}

TEST_F(TemplateTest, PageFromAFolderOfTemplates) {
    // No template has been written in this test yet, so the folder has to be made before files are
    // copied into it.
    fs::create_directories(folder_);
    for (const auto& file : fs::directory_iterator(fs::path(VI_TEST_SOURCE_DIR) / "tests/data/templates/inspection"))
        fs::copy_file(file.path(), folder_ + file.path().filename().string());
    Template page;
    // The host is put in front of the base tag's address, which otherwise begins with /Template/.
    // It must be set before the render.
    page.TplData()->table("Init")->set("HOST_PATH", "http://fleet.local");
    page.DataLoad("title", std::string("Check"));
    page.TplData()->set("units", rows({table({{"plate", "A-1"}}), table({{"plate", "B-2"}})}));
    EXPECT_EQ(page.TplBody("page.html"),
              "<BASE href='http://fleet.local/Template/page.html'>\r\n"
              "<html>\n<title>Check</title>\n<body>\n"
              "<li>A-1 <input name=\"units.0000000000.odometer\"></li>\n"
              "<li>B-2 <input name=\"units.0000000001.odometer\"></li>\n"
              "</body>\n<p>raw [% title %]</p>\n</html>\n");
}

TEST_F(TemplateTest, PagesAndTheFileCache) {
    // Missing and empty templates: the message alone, even with the base tag on.
    Template missing;
    EXPECT_EQ(missing.TplBody("none.html"), "ERR:400.001 找不到模板文件：/Template/none.html");
    put("empty.html", "");
    // An empty template file is treated like a missing one, with the same message.
    EXPECT_EQ(Template().TplBody("empty.html"), "ERR:400.001 找不到模板文件：/Template/empty.html");
    EXPECT_FALSE(missing.TplData()->contains("Tpl_BASE"));

    // A mark error keeps the base tag line.
    put("bad.html", "<!-- END IF -->\n");
    // Only the beginning is compared: the base line comes first, then the error.
    EXPECT_EQ(Template().TplBody("bad.html").rfind("<BASE href='/Template/bad.html'>\r\nERR:3007", 0), 0u);

    // An edited file is seen by the next render; the cache holds the latest read.
    put("sub/page.html", "one\n");
    EXPECT_EQ(Template().TplBody("sub/page.html"), "<BASE href='/Template/sub/page.html'>\r\none\n");
    put("sub/page.html", "two\n");
    // Both versions have four characters and are written almost at once, so size and time might
    // not differ. Moving the time five seconds ahead makes the edit visible without waiting.
    fs::last_write_time(folder_ + "sub/page.html", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    Template second;
    second.AutoBase(false);
    EXPECT_EQ(second.TplBody("sub/page.html"), "two\n");
    // Cache entries are keyed by the name relative to the template folder, and hold the file's
    // text before rendering.
    EXPECT_EQ(Template::TemplateBox.at("sub/page.html").FileInfo, "two\n");
    fs::remove(folder_ + "sub/page.html");
    EXPECT_EQ(Template().TplBody("sub/page.html"), "ERR:400.001 找不到模板文件：/Template/sub/page.html");
    // Asking for a deleted file also drops its entry, so the old text cannot come back.
    EXPECT_FALSE(Template::TemplateBox.count("sub/page.html"));

    // One render per page object.
    put("page.html", "x\n");
    Template once;
    EXPECT_EQ(once.TplBody("page.html"), "<BASE href='/Template/page.html'>\r\nx\n");
    // A second render after a successful one is an error of the caller and throws; it does not
    // return an error text.
    EXPECT_THROW(once.TplBody("page.html"), std::logic_error);
    EXPECT_EQ(Template().TplBody("page.html"), "<BASE href='/Template/page.html'>\r\nx\n");

    // The folder word is shared by every page.
    Template moved;
    moved.TplDirPath("Pages");
    EXPECT_EQ(Template().TplBody("none.html"), "ERR:400.001 找不到模板文件：/Pages/none.html");
    // The word was changed for all pages through one object, so it is put back here.
    Template::TemplateDirPath = "Template";
}

TEST_F(TemplateTest, DataLoadIntoThePage) {
    put("page.html", "[% total %] [% row.km %]/[% row.day %]\n<!-- BEGIN texts -->\n[% Value %]\n<!-- END texts -->\n");
    DataTable readings;
    readings.addColumn("km");
    readings.addColumn("day");
    readings.addRow({12.5, "Mon"});
    readings.addRow({99.0, "Tue"});
    Template page;
    page.AutoBase(false);
    // A null value is a value: the mark is replaced by Null and not left unresolved.
    page.DataLoad("total", Value());
    // A vector of texts becomes a table of rows, where the block reads each element under the
    // field name Value.
    page.DataLoad("texts", std::vector<std::string>{"a", "b", "c"});
    // Only the first row is taken, so row.km is 12.5 and the second reading never shows. A table
    // with no rows has none to take and throws.
    page.DataLoadDataTableInfo("row", readings);
    EXPECT_EQ(page.TplBody("page.html"), "Null 12.5/Mon\na\nb\nc\n");
    EXPECT_THROW(page.DataLoadDataTableInfo("row", DataTable()), std::invalid_argument);
}

TEST_F(TemplateTest, VariantsBesideTheRenderRoad) {
    Template page;
    fill(page);
    const Hashtable& data = *page.TplData();
    // The twins keep the row template's first and the joined rows' last character.
    EXPECT_EQ(Template::EditTpl_BeginData("list", "\n[% Value %]\n", data), "L1\nL2");
    EXPECT_EQ(page.TreatmentTemplateBeginData("list", "\n[% Value %]\n", data), "\nL1\n\nL2\n");
    // A $ name is made from the row's path alone, so it resolves even though the row table is
    // empty.
    EXPECT_EQ(page.TreatmentTemplateBeginDataInfo("items.0000000001", "[% $qty %]", *table({})),
              "items.0000000001.qty");
    std::string err;
    put("h.html", "H\n");
    EXPECT_EQ(page.EditTpl_INCLUDE_Lood("<!-- !INCLUDE h.html -->", err), "H\n");
    EXPECT_EQ(err, "");
    // The message is both returned and left in err, so a caller can tell an error from included
    // text.
    EXPECT_EQ(page.EditTpl_INCLUDE_Lood("<!-- !INCLUDE x.html -->", err), "Err:T00201 找不到模板文件(x.html)！");
    EXPECT_EQ(err, "Err:T00201 找不到模板文件(x.html)！");
    // Lists the marks with their offsets without pairing them or checking their names; the first
    // mark is 17 characters long.
    EXPECT_EQ(Template::GetBeginGetMark("<!-- BEGIN a1 --><!-- END -b -->"),
              "<br /><br />00000000000 => 开始 = a1<br />00000000017 => 结束 = -b");
}

}  // namespace

namespace {

// The condition step as the mark-up states it: the whole text scanned again after every block.
std::string conditionsByFullScans(Template& page, std::string text) {
    std::string err;
    while (true) {
        // The scan is repeated in every pass because taking out a block shifts the offsets and can
        // join text on either side into a new mark.
        const auto marks = Template::_TreatmentTemplateIFGetMark(text);
        // No marks left means the work is done. A single mark or an odd number cannot pair up, and
        // the loop must stop there.
        if (marks.size() < 2 || marks.size() % 2 != 0) return marks.empty() ? text : "odd marks";
        std::size_t starts = 0;
        // Type 0 is a start mark, so a balanced text has exactly half of its marks of that type.
        for (const auto& [key, mark] : marks) starts += mark.Type == 0;
        if (starts * 2 != marks.size()) return "unequal counts";
        text = page._TreatmentTemplateIF(text, marks, err);
        if (!err.empty()) return err;
    }
}

}  // namespace

TEST(TemplateConditionsTest, ScanningAroundEachBlockGivesWhatFullScansGive) {
    // Nested and side-by-side blocks with fillers; now and then half marks that can meet
    // across a removed block, multi-byte text or a stretch longer than the window the step
    // scans again.
    const std::vector<std::string> conditions = {"a == a", "a == b", "b =- b", "a <> a", "1 %< 2"};
    // The long fillers put distance between marks, and the halves can complete each other once the
    // block between them is gone.
    const std::vector<std::string> fillers = {"x",  "é中\n",       std::string(700, 'p'), std::string(2500, 'q'),
                                              "<!--", " END IF -->", "<!-- IF",             ""};
    Template page;
    // The seed is fixed, so a failing round comes back on the next run.
    uint32_t seed = 12345;
    const auto next = [&](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a short
        // cycle. The argument must not be zero.
        return ((seed >> 16) & 0x7FFF) % below;
    };
    // A std::function held by reference lets the lambda call itself. Blocks nest at most four
    // deep, since a depth above 3 adds none and ends the recursion.
    std::function<std::string(int)> blocks = [&](int depth) {
        std::string text;
        const uint32_t count = depth > 3 ? 0 : next(4);
        for (uint32_t i = 0; i < count; ++i) {
            text += next(5) == 0 ? fillers[next(static_cast<uint32_t>(fillers.size()))] : "x";
            text += "<!-- IF " + conditions[next(static_cast<uint32_t>(conditions.size()))] + " -->" + blocks(depth + 1) +
                    (next(2) ? "<!-- END IF -->" : "<!-- end if -->");
        }
        return text;
    };
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = blocks(0) + (next(6) == 0 ? fillers[next(static_cast<uint32_t>(fillers.size()))] : "");
        std::string err;
        const std::string stepped = page._TreatmentTemplateIF(text, Hashtable(), err);
        const std::string full = conditionsByFullScans(page, text);
        // Where the plain version stops with a label of its own there is no text to compare, so it
        // is enough that the stepped version reports an error.
        if (full == "odd marks" || full == "unequal counts") {
            EXPECT_FALSE(err.empty()) << text;
            continue;
        }
        EXPECT_EQ(stepped, full) << text;
        // Counts rounds where a block was really worked on. Texts without conditions and texts
        // ending in an error would agree too, but prove little.
        if (full != text && full.rfind("ERR", 0) != 0) ++compared;
    }
    // Enough of the rounds edit the text without an error.
    EXPECT_GT(compared, 60) << compared;
    // A block whose removal joins two halves into an end mark, as a full scan finds it, also
    // far into a page and after an earlier block.
    std::string err;
    // Removing both blocks brings <!-- and END IF --> together as a lone end mark. The 3000
    // characters in front put it at offset 3000, which the message must show as a position in the
    // whole text and not in a rescanned piece.
    const std::string far = std::string(3000, 'q') + "<!--<!-- IF a == a --><!-- END IF --><!-- IF a == b -->x"
                                                     "<!-- END IF --> END IF -->";
    EXPECT_EQ(conditionsByFullScans(page, far), "odd marks");
    page._TreatmentTemplateIF(far, Hashtable(), err);
    EXPECT_EQ(err, "ERR:3007 缺少标记 [IF]<br /><br />00000003000 => 结束 ***** ${body}");
    // Here the joined mark stands at the very start of the text, so the stretch to scan again has
    // nothing before it.
    EXPECT_EQ(page._TreatmentTemplateIF("<!--<!-- IF a == b -->x<!-- END IF --> END IF -->", Hashtable(), err),
              "ERR:3007 缺少标记 [IF]<br /><br />00000000000 => 结束 ***** ${body}");
}
