// An HTML page as the page host reads it: the document that
// script/html-document made of elements.html at build time, which elements
// become embeddings with which arguments and sizes, and which scripts run.
#include "ElementEmbedding.h"
#include "PageDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::DocumentElement;

// Reads the page's document afresh for each test. A failed read is fatal in SetUp(), so GoogleTest
// does not run the test body on an empty document.
class ElementsPage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(document.Read(ELEMENTS_DOCUMENT, failure)) << failure;
    }

    // at() throws for an index outside the document, which GoogleTest reports as a failure, where
    // [] would read past the end.
    const DocumentElement& Element(size_t index) const { return document.Elements().at(index); }

    // name=value, and name without a value, in order.
    std::vector<std::string> Arguments(size_t index) const {
        // Keeps an empty value apart from no value: an empty one is shown as "empty=", and an
        // entry without one as the bare name "PARAM".
        std::vector<std::string> shown;
        for (const host::EmbeddingArgument& argument : host::EmbeddingArguments(document, index))
            shown.push_back(argument.hasValue ? argument.name + "=" + argument.value : argument.name);
        return shown;
    }

    host::PageDocument document;
};

TEST_F(ElementsPage, ElementsComeInDocumentOrderWithTheirParentsAndTheLinesTheirStartTagsEndOn) {
    struct Expected {
        const char* tag;
        int parent;
        int line;
    };
    // The position in this table is the element's index, and parent is such an index too, with -1
    // for the root. The other tests address elements by these numbers, so an element added to
    // elements.html shifts the indices of those after it there as well.
    const Expected expected[] = {
        {"html", -1, 3},    {"head", 0, 4},    {"script", 1, 5},  {"body", 0, 7},
        {"embed", 3, 8},    {"object", 3, 9},  {"param", 5, 10},  {"param", 5, 11},
        {"param", 5, 12},   {"embed", 3, 14},  {"script", 3, 15}, {"script", 3, 18},
        {"script", 3, 19},  {"script", 3, 19}, {"script", 3, 20}, {"script", 3, 20},
        // With scripts on, as browsers parse: <noscript> holds text, and a
        // template's content is no part of the document.
        {"noscript", 3, 21}, {"template", 3, 22},
    };
    // Fatal, because the loop reads expected[i] for each element of the document and would run
    // past the table if there were more.
    ASSERT_EQ(document.Elements().size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < document.Elements().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Element(i).tag, expected[i].tag);
        EXPECT_EQ(Element(i).parent, expected[i].parent);
        EXPECT_EQ(Element(i).line, expected[i].line);
    }
    EXPECT_NE(document.File().find("elements.html"), std::string::npos);
}

TEST_F(ElementsPage, AScriptHasItsTextOrTheFileItsSrcNamesBesideThePage) {
    EXPECT_TRUE(Element(2).hasSource);
    // Only the end of the path is compared, since the part before it depends on where the sources
    // lie.
    EXPECT_NE(Element(2).source.find("tests/pages/mistake.js"), std::string::npos) << Element(2).source;
    EXPECT_FALSE(Element(10).hasSource);
    // The text begins on the line of its start tag, just after the '>'.
    EXPECT_EQ(Element(10).text, "\nvar first = 1;\n");
}

// Elements 2 and 12 name the same file, the latter once its query and fragment are cut off.
// Element 13 comes out with a real space in its file name. The last two name another host, one of
// them without a scheme, and are not turned into paths.
TEST_F(ElementsPage, AScriptsSrcIsReadAsAFileUrlAndAUrlOfAnotherHostStaysAsItIs) {
    EXPECT_EQ(Element(2).source, Element(12).source) << "without the query and the fragment";
    EXPECT_NE(Element(13).source.find("tests/pages/my page.js"), std::string::npos) << Element(13).source;
    EXPECT_EQ(Element(14).source, "http://example.com/remote.js");
    EXPECT_EQ(Element(15).source, "//example.com/remote.js");
}

// Index 5 is an object whose type is written with capitals, so the comparison ignores case. Index
// 9 is an embed element as well, but it is left out.
TEST_F(ElementsPage, EmbeddingsAreTheEmbedAndObjectElementsOfThePluginsTypeWhateverItsCase) {
    std::vector<size_t> embeddings;
    for (size_t i = 0; i < document.Elements().size(); ++i)
        if (Element(i).Embeds("application/grid-plugin-version-1.0.0.1"))
            embeddings.push_back(i);
    EXPECT_EQ(embeddings, (std::vector<size_t>{4, 5}));
}

TEST_F(ElementsPage, NppNewGetsTheAttributesInOrderAndForAnObjectItsNamedParamsAfterAPARAMEntry) {
    EXPECT_EQ(Arguments(4), (std::vector<std::string>{"type=application/grid-plugin-version-1.0.0.1", "id=first",
                                                      "width=800", "height=120", "src=a.grid"}));
    // The object's own attributes come first, then PARAM without a value as a divider, then its
    // params. The object has three param children, of which two appear here, and one with an empty
    // value is kept.
    EXPECT_EQ(Arguments(5), (std::vector<std::string>{"type=Application/Grid-Plugin-Version-1.0.0.1", "id=second",
                                                      "PARAM", "role=overview", "empty="}));
}

// 77 stands for the caller's default. Leading space is skipped and reading stops at the first
// character that is no digit, so " 640px" gives 640 and "120.7" gives 120. A percentage is not
// taken as pixels: "50%" gives 77, not 50. Large values are capped at 16384.
TEST(ElementDimension, LeadingDigitsArePixelsAndAnythingElseIsTheDefault) {
    struct Case {
        const char* value;
        int pixels;
    };
    const Case cases[] = {
        {"800", 800}, {" 640px", 640}, {"120.7", 120}, {"0", 0},  {"50%", 77},
        {"", 77},     {"wide", 77},    {"-5", 77},     {"99999999", 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string value = c.value;
        EXPECT_EQ(host::ElementDimension(&value, 77), c.pixels);
    }
    // A null pointer stands for an attribute that is not there and gives the default, as an empty
    // value does.
    EXPECT_EQ(host::ElementDimension(nullptr, 77), 77);
}

// The type attribute decides when it is present, even if empty, and language counts only without
// it. So an empty type beside VBScript is still classic. Case and outer spaces are ignored, but a
// parameter such as charset makes the type unknown and the script is skipped.
TEST(ScriptKind, ClassicForTheJavaScriptTypesAndLanguagesModuleForModulesOtherwiseSkipped) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> attributes;
        DocumentElement::Script kind;
    };
    using Kind = DocumentElement::Script;
    const Case cases[] = {
        {{}, Kind::Classic},
        {{{"type", ""}}, Kind::Classic},
        {{{"type", "text/javascript"}}, Kind::Classic},
        {{{"type", " Application/X-JavaScript "}}, Kind::Classic},
        {{{"type", "text/javascript1.5"}}, Kind::Classic},
        {{{"type", "text/javascript; charset=utf-8"}}, Kind::Other},
        {{{"type", "module"}}, Kind::Module},
        {{{"type", "text/template"}}, Kind::Other},
        {{{"language", "JavaScript1.2"}}, Kind::Classic},
        {{{"language", "VBScript"}}, Kind::Other},
        {{{"type", ""}, {"language", "VBScript"}}, Kind::Classic},
        {{{"type", "text/javascript"}, {"language", "VBScript"}}, Kind::Classic},
    };
    for (const Case& c : cases) {
        // Built by hand with just a tag and attributes, so the kind is tested without reading a
        // document.
        DocumentElement script;
        script.tag = "script";
        script.attributes = c.attributes;
        std::string shown;
        for (const auto& attribute : c.attributes)
            shown += attribute.first + "=\"" + attribute.second + "\" ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(script.ScriptKind(), c.kind);
    }
}

TEST(PageDocument, ADocumentThatCannotBeReadOrIsNoneSaysSo) {
    host::PageDocument document;
    std::string failure;
    EXPECT_FALSE(document.Read("no such document.json", failure));
    EXPECT_EQ(failure, "cannot read the page's document no such document.json");
    // The page itself serves as a file that exists and can be read but is not in the expected
    // form, which must give a different message from a missing file.
    EXPECT_FALSE(document.Read(ELEMENTS_HTML, failure));
    EXPECT_NE(failure.find("is not one that script/html-document wrote"), std::string::npos) << failure;
}

}  // namespace
