#include "PageTree.h"

#include "PageFrame.h"
#include "StampOptions.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <map>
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

bool isPage(QPDFObjectHandle entry) {
    return entry.isDictionary() && !entry.getKey("/Type").isNameAndEquals("/Pages");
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
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        Inherited inherited;
    };
    std::set<QPDFObjGen> nodesSeen{root.getObjGen()}, pagesSeen;
    std::vector<Frame> stack;
    stack.push_back({root.getKey("/Kids").getArrayAsVector(), 0, inheritFrom(root, {})});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.kids.size()) {
            stack.pop_back();
            continue;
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
            stack.push_back({kid.getKey("/Kids").getArrayAsVector(), 0, std::move(inherited)});
        } else if (isPage(kid)) {
            const bool repeated = id.isIndirect() && !pagesSeen.insert(id).second;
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
    QPDFObjectHandle tree = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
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
        if (!fallbackMediaBox.isInitialized() && readBox(leaf.page.getKey("/MediaBox"))) {
            fallbackMediaBox = leaf.page.getKey("/MediaBox");
        }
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
        if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page")) {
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

} // namespace

std::vector<QPDFPageObjectHelper> findPages(QPDF& pdf, const std::string& input,
                                            std::ostream& warnings, bool& rebuilt) {
    rebuilt = true;
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (isNode(root)) {
        TreeWalk walk = walkPageTree(root);
        for (const std::string& line : walk.leftOut) {
            warnings << "WARNING: " << input << ": " << line << "\n";
        }
        if (walk.damage.empty()) {
            // A sound tree, used as it is.
            std::vector<QPDFPageObjectHelper> found = QPDFPageDocumentHelper(pdf).getAllPages();
            if (found.empty()) {
                throw Failure(ExitCode::UnreadableInput, input,
                              "the document has no pages to stamp");
            }
            rebuilt = false;
            return found;
        }
        if (!walk.pages.empty()) {
            std::string why;
            for (const std::string& reason : walk.damage) {
                why += (why.empty() ? "" : "; ") + reason;
            }
            warnings << "WARNING: " << input << ": the page tree is damaged (" << why
                     << "); rebuilt it with the " << pages(walk.pages.size()) << " it leads to\n";
            return installFlatTree(pdf, std::move(walk.pages));
        }
    }
    // No tree, or one that leads to no page at all.
    std::vector<Leaf> found = pagesAmongObjects(pdf);
    if (found.empty()) {
        throw Failure(ExitCode::UnreadableInput, input, "the document has no pages to stamp");
    }
    warnings << "WARNING: " << input << ": the page tree is lost; rebuilt it from the "
             << pages(found.size()) << " found in the file\n";
    return installFlatTree(pdf, std::move(found));
}

} // namespace cpdf
