#include "PageTree.h"

#include "PageFrame.h"
#include "StampOptions.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>

namespace cpdf {
namespace {

// qpdf walks the page tree recursively; a deeper tree is flattened first.
constexpr std::size_t kDeepestTree = 256;

// What a page inherits from the nodes above it.
constexpr const char* kInheritedKeys[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

using Inherited = std::map<std::string, QPDFObjectHandle>;

struct Leaf {
    QPDFObjectHandle page;
    Inherited inherited;
    bool repeated = false; // the same page object appears earlier in the tree
};

struct TreeWalk {
    std::vector<Leaf> pages;
    std::vector<std::string> leftOut; // one line for each entry that is not a page
    std::set<std::string> damage;     // why the tree must be rebuilt; empty when it is sound
    std::size_t repeated = 0;         // pages listed again
    bool tooMany = false;             // stopped at the bounds
};

std::string describeNonPage(QPDFObjectHandle entry) {
    if (entry.isNull()) {
        return "a missing or unreadable object";
    }
    if (entry.isDictionary()) {
        return "an empty page-tree node";
    }
    if (entry.isNumber()) {
        return "a number";
    }
    return std::string("a ") + entry.getTypeName();
}

bool isNode(QPDFObjectHandle entry) {
    return entry.isDictionary() && entry.getKey("/Kids").isArray();
}

// Without /Kids, what a page shows makes a page even where /Type says /Pages; an entry with
// none of it is a page unless its /Type says otherwise.
bool isPage(QPDFObjectHandle entry) {
    if (!entry.isDictionary() || entry.getKey("/Kids").isArray()) {
        return false;
    }
    for (const char* key : {"/Contents", "/MediaBox", "/CropBox", "/Resources"}) {
        if (entry.hasKey(key)) {
            return true;
        }
    }
    return !entry.getKey("/Type").isNameAndEquals("/Pages");
}

// What qpdf's own walk would misread: it takes every entry with a /Kids key for a node, and
// gives every other entry /Type /Page. A /Type /Pages it overrides with a warning, but a /Kids
// that is not an array loses the page.
bool qpdfMisreads(QPDFObjectHandle page) {
    return page.hasKey("/Kids") || page.getKey("/Type").isNameAndEquals("/Pages");
}

bool statesCount(QPDFObjectHandle node, std::size_t pages) {
    QPDFObjectHandle count = node.getKey("/Count");
    return count.isInteger() && count.getIntValue() >= 0 &&
           static_cast<unsigned long long>(count.getIntValue()) == pages;
}

Inherited inheritFrom(QPDFObjectHandle node, Inherited inherited) {
    for (const char* key : kInheritedKeys) {
        if (node.hasKey(key)) {
            inherited[key] = node.getKey(key);
        }
    }
    return inherited;
}

// Walks the tree in page order without recursion, so neither a loop nor any depth can trap
// it. A node met again (a loop) is not entered again.
TreeWalk walkPageTree(QPDFObjectHandle root) {
    TreeWalk walk;
    struct Frame {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        Inherited inherited;
        std::size_t pagesBefore = 0; // pages found before this node
    };
    std::set<QPDFObjGen> nodesSeen{root.getObjGen()}, pagesSeen;
    std::vector<Frame> stack;
    stack.push_back({root, root.getKey("/Kids").getArrayAsVector(), 0, inheritFrom(root, {}), 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.kids.size()) {
            if (!statesCount(frame.node, walk.pages.size() - frame.pagesBefore)) {
                walk.damage.insert("its page counts are wrong");
            }
            stack.pop_back();
            continue;
        }
        if (walk.pages.size() > kMostPages || walk.repeated > kMostRepeatedPages) {
            walk.tooMany = true;
            return walk;
        }
        QPDFObjectHandle kid = frame.kids[frame.next++];
        const QPDFObjGen id = kid.getObjGen();
        if (isNode(kid)) {
            if (id.isIndirect() && !nodesSeen.insert(id).second) {
                walk.damage.insert("it loops back on itself");
                continue;
            }
            if (stack.size() >= kDeepestTree) {
                walk.damage.insert("it is nested too deeply");
            }
            Inherited inherited = inheritFrom(kid, frame.inherited);
            const std::size_t pagesBefore = walk.pages.size();
            stack.push_back({kid, kid.getKey("/Kids").getArrayAsVector(), 0, std::move(inherited),
                             pagesBefore});
        } else if (isPage(kid)) {
            const bool repeated = id.isIndirect() && !pagesSeen.insert(id).second;
            walk.repeated += repeated ? 1 : 0;
            if (qpdfMisreads(kid)) {
                walk.damage.insert("it holds pages that say they are something else");
            }
            walk.pages.push_back({kid, frame.inherited, repeated});
        } else {
            walk.damage.insert("it holds entries that are not pages");
            walk.leftOut.push_back("page " +
                                   std::to_string(walk.pages.size() + walk.leftOut.size() + 1) +
                                   " cannot be stamped and is left out: the page tree holds " +
                                   describeNonPage(kid) + " there, not a page");
        }
    }
    return walk;
}

// Makes the pages, in this order, the document's only page tree: one node holding them all.
// Each page keeps what it inherited; a page without a usable media box gets the first one
// found, or Letter size.
std::vector<QPDFPageObjectHelper> installFlatTree(QPDF& pdf, std::vector<Leaf> leaves) {
    // The new tree takes the old root's object where there is one: a file whose object
    // numbers leave no room for a new object keeps a tree all the same.
    QPDFObjectHandle old = pdf.getRoot().getKey("/Pages");
    bool reuse = old.isIndirect() && old.isDictionary();
    for (const Leaf& leaf : leaves) {
        reuse = reuse && leaf.page.getObjGen() != old.getObjGen();
    }
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    QPDFObjectHandle fallbackMediaBox;
    for (Leaf& leaf : leaves) {
        if (!leaf.page.isIndirect()) {
            leaf.page = pdf.makeIndirectObject(leaf.page);
        } else if (leaf.repeated) {
            leaf.page = pdf.makeIndirectObject(leaf.page.shallowCopy());
        }
        for (const auto& [key, value] : leaf.inherited) {
            if (!leaf.page.hasKey(key)) {
                leaf.page.replaceKey(key, value);
            }
        }
        leaf.page.removeKey("/Kids");
        leaf.page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        if (!fallbackMediaBox.isInitialized() && readBox(leaf.page.getKey("/MediaBox"))) {
            fallbackMediaBox = leaf.page.getKey("/MediaBox");
        }
    }
    QPDFObjectHandle tree;
    if (reuse) {
        pdf.replaceObject(old.getObjGen(), QPDFObjectHandle::newDictionary());
        tree = pdf.getObject(old.getObjGen());
    } else {
        tree = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    }
    for (Leaf& leaf : leaves) {
        QPDFObjectHandle& page = leaf.page;
        page.replaceKey("/Parent", tree);
        if (!readBox(page.getKey("/MediaBox"))) {
            page.replaceKey("/MediaBox", fallbackMediaBox.isInitialized()
                                             ? fallbackMediaBox.shallowCopy()
                                             : QPDFObjectHandle::parse("[0 0 612 792]"));
        }
        kids.appendItem(page);
    }
    tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    tree.replaceKey("/Kids", kids);
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(leaves.size())));
    pdf.getRoot().replaceKey("/Pages", tree);
    pdf.updateAllPagesCache();
    return QPDFPageDocumentHelper(pdf).getAllPages();
}

// The page objects found among the file's objects, in file order. Used when recovering a
// damaged file has lost the tree.
std::vector<Leaf> pagesAmongObjects(QPDF& pdf) {
    std::map<QPDFObjGen, QPDFXRefEntry> xref = pdf.getXRefTable();
    auto filePosition = [&](QPDFObjGen og) -> std::tuple<qpdf_offset_t, int> {
        auto it = xref.find(og);
        if (it == xref.end()) {
            return {0, 0};
        }
        if (it->second.getType() == 1) {
            return {it->second.getOffset(), 0};
        }
        if (it->second.getType() == 2) {
            auto stream = xref.find(QPDFObjGen(it->second.getObjStreamNumber(), 0));
            qpdf_offset_t offset = (stream != xref.end() && stream->second.getType() == 1)
                                       ? stream->second.getOffset()
                                       : 0;
            return {offset, it->second.getObjStreamIndex() + 1};
        }
        return {0, 0};
    };

    std::vector<std::pair<std::tuple<qpdf_offset_t, int>, QPDFObjectHandle>> found;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        // Only what says it is a page or a page-tree node: other dictionaries have /Contents
        // and /Resources too (annotations, signatures).
        if (isPage(object) && (object.getKey("/Type").isNameAndEquals("/Page") ||
                               object.getKey("/Type").isNameAndEquals("/Pages"))) {
            found.emplace_back(filePosition(object.getObjGen()), object);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Leaf> leaves;
    for (auto& [position, page] : found) {
        leaves.push_back({page, {}, false});
    }
    return leaves;
}

std::string pages(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " page" : " pages");
}

// The pages of a tree used as it is, or nothing where qpdf's reading of it disagrees with
// the walk's.
std::optional<std::vector<QPDFPageObjectHelper>> pagesOfSoundTree(QPDF& pdf, std::size_t expected) {
    std::vector<QPDFPageObjectHelper> found = QPDFPageDocumentHelper(pdf).getAllPages();
    if (found.size() != expected) {
        return std::nullopt;
    }
    for (QPDFPageObjectHelper& page : found) {
        if (!page.getObjectHandle().isDictionary()) {
            return std::nullopt;
        }
    }
    return found;
}

void checkBounds(const TreeWalk& walk, const std::string& input) {
    if (walk.tooMany) {
        throw Failure(ExitCode::UnreadableInput, input,
                      walk.repeated > kMostRepeatedPages
                          ? "the page tree lists the same pages more than " +
                                std::to_string(kMostRepeatedPages) +
                                " times over; such a file is not stamped"
                          : "the document has more than " + std::to_string(kMostPages) +
                                " pages; the tool stamps at most that many");
    }
}

} // namespace

std::vector<QPDFPageObjectHelper> findPages(QPDF& pdf, Warnings& warnings, bool& rebuilt) {
    const std::string& input = warnings.file();
    rebuilt = true;
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (isNode(root)) {
        TreeWalk walk = walkPageTree(root);
        checkBounds(walk, input);
        for (const std::string& line : walk.leftOut) {
            warnings.add(Warning::PageLeftOut, line);
        }
        if (walk.damage.empty()) {
            // A sound tree, used as it is; a page object outside it is not the document's.
            if (walk.pages.empty()) {
                throw Failure(ExitCode::UnreadableInput, input,
                              "the document has no pages to stamp");
            }
            if (auto found = pagesOfSoundTree(pdf, walk.pages.size())) {
                rebuilt = false;
                return *found;
            }
            walk.damage.insert("the reader finds other pages in it");
        }
        if (!walk.pages.empty()) {
            std::string why;
            for (const std::string& reason : walk.damage) {
                why += (why.empty() ? "" : "; ") + reason;
            }
            warnings.add(Warning::PageTreeRebuilt, "the page tree is damaged (" + why +
                                                       "); rebuilt it with the " +
                                                       pages(walk.pages.size()) + " it leads to");
            return installFlatTree(pdf, std::move(walk.pages));
        }
    }
    // No tree, or one that leads to no page at all.
    std::vector<Leaf> found = pagesAmongObjects(pdf);
    if (found.empty()) {
        throw Failure(ExitCode::UnreadableInput, input, "the document has no pages to stamp");
    }
    if (found.size() > kMostPages) {
        throw Failure(ExitCode::UnreadableInput, input,
                      "the document has more than " + std::to_string(kMostPages) +
                          " pages; the tool stamps at most that many");
    }
    warnings.add(Warning::PageTreeRebuilt, "the page tree is lost; rebuilt it from the " +
                                               pages(found.size()) + " found in the file");
    return installFlatTree(pdf, std::move(found));
}

} // namespace cpdf
