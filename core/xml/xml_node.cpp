/*
 * Holds an XML document as a tree of nodes and moves it between that tree and bytes. Parse follows
 * a stream reader with a stack of open elements, so a node lands under the innermost one, or
 * before or after the root. Save sends the tree through WriteNode, then adds a byte order mark and
 * CR LF line ends. Parents own their children and children point back, so a node pointer handed
 * out is good only while that node stays in its tree.
 */
#include "core/xml/xml_node.h"

#include "core/text/text_lines.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

bool IsXMLWhiteSpace(const QString& text)
{
  // Empty text counts as white space too, since all_of holds for an empty range.
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
  });
}

bool IsNameStart(QChar c)
{
  return c.isLetter() || c == u'_' || c == u':';
}

bool IsNameChar(QChar c)
{
  return IsNameStart(c) || c.isDigit() || c.isMark() || c == u'-' || c == u'.' ||
         c == QChar(0xB7);
}

void WriteNode(QXmlStreamWriter& writer, const TXMLNode& node)
{
  using T = TXMLNode::TNodeType;
  switch (node.Type()) {
  case T::Element:
    writer.writeStartElement(node.Name());
    for (const auto& [name, value] : node.Attributes())
      writer.writeAttribute(name, value);
    for (int i = 0; i < node.ChildCount(); ++i)
      WriteNode(writer, *node.Child(i));
    writer.writeEndElement();
    break;
  case T::Text: {
    // The writer passes a CR in text through raw, and the reader would turn
    // it (and a CR LF) into LF; as a character reference it survives.
    const QStringList parts = node.Value().split(u'\r');
    // A CR LF splits into a part before the CR and one starting with LF, so the CR is written as a
    // reference and the LF as plain text; both come back on reading.
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i > 0)
        writer.writeEntityReference(QStringLiteral("#13"));
      if (!parts[i].isEmpty())
        writer.writeCharacters(parts[i]);
    }
    break;
  }
  case T::CData:
    // Character references have no meaning inside CDATA, comments and processing instructions, so
    // a CR cannot be kept there and becomes LF beforehand.
    writer.writeCDATA(NormalizeLineBreaks(node.Value()));
    break;
  case T::Comment:
    writer.writeComment(NormalizeLineBreaks(node.Value()));
    break;
  case T::ProcessingInstruction:
    writer.writeProcessingInstruction(node.Name(), NormalizeLineBreaks(node.Value()));
    break;
  }
}

// QXmlStreamWriter takes a negative indent as a number of tabs and a positive one as spaces: two
// tabs give -2, two spaces 2. A mixed string counts as that many spaces.
int IndentCount(const QString& indent)
{
  if (!indent.isEmpty() && indent.count(u'\t') == indent.size())
    return -static_cast<int>(indent.size());
  return static_cast<int>(indent.size());
}

}  // namespace

TXMLNode::TXMLNode(TNodeType type, const QString& name, const QString& value)
    : FType(type), FName(name), FValue(value)
{
}

// Null tells a missing attribute from one with an empty value. The pointer leads into the
// attribute list, so adding an attribute may invalidate it.
const QString* TXMLNode::FindAttribute(const QString& name) const
{
  for (const auto& attribute : FAttributes)
    if (attribute.first == name)
      return &attribute.second;
  return nullptr;
}

QString TXMLNode::Attribute(const QString& name) const
{
  const QString* value = FindAttribute(name);
  return value ? *value : QString();
}

// An existing attribute is changed in its place, which keeps the order in which attributes are
// written.
void TXMLNode::SetAttribute(const QString& name, const QString& value)
{
  const QString normalized = NormalizeLineBreaks(value);
  for (auto& attribute : FAttributes) {
    if (attribute.first == name) {
      attribute.second = normalized;
      return;
    }
  }
  FAttributes.emplace_back(name, normalized);
}

// Keeps the value as the reader gave it, so a CR written as a character reference survives, which
// SetAttribute would turn into LF. It does not look for an attribute of the same name.
void TXMLNode::AddParsedAttribute(const QString& name, const QString& value)
{
  FAttributes.emplace_back(name, value);
}

// Parse calls this at the end tag, when all children are known. `<a> <b/> </a>` loses both spaces
// as layout, while `<a> </a>` keeps its space as content.
void TXMLNode::DropLayoutText()
{
  const bool hasElements = std::any_of(FChildren.begin(), FChildren.end(),
                                       [](const auto& child) { return child->IsElement(); });
  if (!hasElements)
    return;
  std::erase_if(FChildren, [](const auto& child) {
    return child->FType == TNodeType::Text && IsXMLWhiteSpace(child->FValue);
  });
}

std::vector<TXMLNode*> TXMLNode::ChildElements() const
{
  std::vector<TXMLNode*> elements;
  for (const auto& child : FChildren)
    if (child->IsElement())
      elements.push_back(child.get());
  return elements;
}

TXMLNode* TXMLNode::FindChild(const QString& name) const
{
  for (const auto& child : FChildren)
    if (child->IsElement() && child->FName == name)
      return child.get();
  return nullptr;
}

// Searches the parent's list from the start, so stepping through many siblings this way takes
// quadratic time; Child with an index avoids that. The last child and a node without a parent give
// null.
TXMLNode* TXMLNode::NextSibling() const
{
  if (!FParent)
    return nullptr;
  const auto& siblings = FParent->FChildren;
  for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
    if (siblings[i].get() == this)
      return siblings[i + 1].get();
  return nullptr;
}

TXMLNode* TXMLNode::AddChild(const QString& name)
{
  return AppendNode(std::make_unique<TXMLNode>(TNodeType::Element, name));
}

// Sets the back pointer that NextSibling relies on. The returned pointer outlives later additions,
// because a growing list moves the owning pointers and not the nodes.
TXMLNode* TXMLNode::AppendNode(std::unique_ptr<TXMLNode> node)
{
  node->FParent = this;
  FChildren.push_back(std::move(node));
  return FChildren.back().get();
}

// Joins the text and CDATA directly under an element; text inside child elements is left out.
QString TXMLNode::Text() const
{
  if (!IsElement())
    return FValue;
  QString text;
  for (const auto& child : FChildren)
    if (child->FType == TNodeType::Text || child->FType == TNodeType::CData)
      text += child->FValue;
  return text;
}

void TXMLNode::SetText(const QString& text)
{
  // Child elements stay: an object may write its own text beside its
  // members.
  std::erase_if(FChildren, [](const auto& child) {
    return child->FType == TNodeType::Text || child->FType == TNodeType::CData;
  });
  // The old text is already gone, so empty text leaves the element without a text node.
  if (text.isEmpty())
    return;
  auto node = std::make_unique<TXMLNode>(TNodeType::Text, QString(), text);
  node->FParent = this;
  // Placed first, so the text is written ahead of the remaining children.
  FChildren.insert(FChildren.begin(), std::move(node));
}

QString TXMLNode::InnerXML() const
{
  QString text;
  // No document start is written and automatic formatting is off, so the result is a bare fragment
  // without added white space.
  QXmlStreamWriter writer(&text);
  for (const auto& child : FChildren)
    WriteNode(writer, *child);
  return text;
}

std::unique_ptr<TXMLNode> TXMLNode::Clone() const
{
  auto copy = std::make_unique<TXMLNode>(FType, FName, FValue);
  copy->FAttributes = FAttributes;
  // AppendNode sets the parent pointers within the copy, so they do not lead back to the original
  // tree.
  for (const auto& child : FChildren)
    copy->AppendNode(child->Clone());
  return copy;
}

TXMLDocument::TXMLDocument() = default;

// An earlier root is destroyed, and pointers to its nodes with it; the nodes before and after the
// root stay.
TXMLNode* TXMLDocument::CreateDocumentElement(const QString& name)
{
  FRoot = std::make_unique<TXMLNode>(TXMLNode::TNodeType::Element, name);
  return FRoot.get();
}

void TXMLDocument::Parse(const QByteArray& bytes)
{
  FRoot.reset();
  FProlog.clear();
  FEpilog.clear();
  QXmlStreamReader reader(bytes);
  // Prefixes stay part of the names, and a prefix without a declaration is no error.
  reader.setNamespaceProcessing(false);
  std::vector<TXMLNode*> open;
  // FRoot is set at the root's start tag, so outside all elements it tells whether a node comes
  // before or after the root.
  auto appendTo = [&](std::unique_ptr<TXMLNode> node) {
    if (!open.empty())
      open.back()->AppendNode(std::move(node));
    else
      (FRoot ? FEpilog : FProlog).push_back(std::move(node));
  };
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartDocument:
      // A version or encoding that the declaration leaves out keeps its earlier value.
      if (!reader.documentVersion().isEmpty())
        Version = reader.documentVersion().toString();
      if (!reader.documentEncoding().isEmpty())
        Encoding = reader.documentEncoding().toString();
      Standalone = reader.isStandaloneDocument();
      break;
    case QXmlStreamReader::DTD:
      // A stored document never needs one, and its entities are how a file
      // reads local files or grows without bound: refused before the
      // reader can expand any of them.
      throw EXMLError(QStringLiteral("Document type declarations are not accepted."));
    case QXmlStreamReader::StartElement: {
      // Tested before the push, so exactly kMaxXMLDepth levels are accepted. For parsed trees this
      // also bounds the recursion of WriteNode and Clone.
      if (static_cast<int>(open.size()) >= kMaxXMLDepth)
        throw EXMLError(QStringLiteral("Elements nested deeper than %1 levels.").arg(kMaxXMLDepth));
      auto element = std::make_unique<TXMLNode>(TXMLNode::TNodeType::Element,
                                                reader.qualifiedName().toString());
      // Stays valid after the moves below, which pass on ownership without moving the node.
      TXMLNode* raw = element.get();
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        raw->AddParsedAttribute(attribute.qualifiedName().toString(),
                                attribute.value().toString());
      if (open.empty()) {
        if (FRoot)
          throw EXMLError(QStringLiteral("More than one document element."));
        FRoot = std::move(element);
      } else {
        open.back()->AppendNode(std::move(element));
      }
      open.push_back(raw);
      break;
    }
    case QXmlStreamReader::EndElement:
      if (!open.empty()) {
        open.back()->DropLayoutText();
        open.pop_back();
      }
      break;
    case QXmlStreamReader::Characters: {
      if (open.empty())
        break;  // white space around the document element
      const auto type =
          reader.isCDATA() ? TXMLNode::TNodeType::CData : TXMLNode::TNodeType::Text;
      TXMLNode* parent = open.back();
      const int last = parent->ChildCount() - 1;
      // The reader may deliver one run of text in several pieces, which are joined into one node.
      // CDATA stays separate so that it is written as CDATA again.
      if (type == TXMLNode::TNodeType::Text && last >= 0 &&
          parent->Child(last)->Type() == TXMLNode::TNodeType::Text) {
        TXMLNode* previous = parent->Child(last);
        previous->SetValue(previous->Value() + reader.text().toString());
      } else {
        parent->AppendNode(std::make_unique<TXMLNode>(type, QString(), reader.text().toString()));
      }
      break;
    }
    case QXmlStreamReader::Comment:
      appendTo(std::make_unique<TXMLNode>(TXMLNode::TNodeType::Comment, QString(),
                                          reader.text().toString()));
      break;
    case QXmlStreamReader::ProcessingInstruction:
      appendTo(std::make_unique<TXMLNode>(TXMLNode::TNodeType::ProcessingInstruction,
                                          reader.processingInstructionTarget().toString(),
                                          reader.processingInstructionData().toString()));
      break;
    default:
      break;
    }
  }
  // An error also ends the loop above, so it is looked for here; the partly built tree is dropped
  // before the throw.
  if (reader.hasError()) {
    const QString message = QStringLiteral("XML error in line %1, column %2: %3")
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .arg(reader.errorString());
    FRoot.reset();
    FProlog.clear();
    FEpilog.clear();
    throw EXMLError(message);
  }
  if (!FRoot)
    throw EXMLError(QStringLiteral("The document has no element."));
}

QByteArray TXMLDocument::Save() const
{
  QByteArray raw;
  {
    QBuffer buffer(&raw);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(Format);
    writer.setAutoFormattingIndent(IndentCount(IndentStr));
    if (Standalone)
      writer.writeStartDocument(Version, true);
    else
      writer.writeStartDocument(Version);
    for (const auto& node : FProlog)
      WriteNode(writer, *node);
    if (FRoot)
      WriteNode(writer, *FRoot);
    for (const auto& node : FEpilog)
      WriteNode(writer, *node);
    writer.writeEndDocument();
    if (writer.hasError())
      throw EXMLError(QStringLiteral("The document holds a character that XML cannot store."));
  }
  // Every literal LF in the writer's output is a line end (line breaks in
  // attributes are character references, CRs in text too).
  QByteArray out("\xEF\xBB\xBF");
  // One extra byte for each LF and three for the byte order mark.
  out.reserve(raw.size() + raw.count('\n') + 3);
  for (const char c : raw) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::unique_ptr<TXMLNode>> ParseXMLFragment(const QString& text)
{
  TXMLDocument document;
  // The wrapper turns bare text or several top-level nodes into one well-formed document. It
  // counts as a nesting level, white space between top-level elements is dropped as in any
  // element, and error columns in the first line include its seven characters.
  document.Parse((QStringLiteral("<XRoot>") + text + QStringLiteral("</XRoot>")).toUtf8());
  std::vector<std::unique_ptr<TXMLNode>> nodes;
  const TXMLNode* root = document.DocumentElement();
  // The nodes are cloned because the local document takes its own tree with it on return.
  for (int i = 0; i < root->ChildCount(); ++i)
    nodes.push_back(root->Child(i)->Clone());
  return nodes;
}

bool IsValidXMLName(const QString& name)
{
  if (name.isEmpty() || !IsNameStart(name.front()))
    return false;
  // Looks at single UTF-16 units, so a name holding a surrogate pair is refused.
  for (const QChar c : name)
    if (!IsNameChar(c))
      return false;
  return true;
}
