#pragma once
// The small document tree under the XML persistence: elements with their
// attributes in order and their children (elements, text, CDATA, comments,
// processing instructions), read with QXmlStreamReader and written with
// QXmlStreamWriter in the program's output form: UTF-8 with a byte-order
// mark, the declaration first, lines ended by CR LF.
#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class EXMLError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
  explicit EXMLError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Elements nest at most this deep in a document that is read; deeper input
// is refused before the tree (and the recursion over it) grows.
inline constexpr int kMaxXMLDepth = 256;

class TXMLNode {
public:
  enum class TNodeType { Element, Text, CData, Comment, ProcessingInstruction };
  using TAttribute = std::pair<QString, QString>;

  // An element named `name`; for the other types `name` is the processing
  // instruction's target (else unused) and `value` the content.
  explicit TXMLNode(TNodeType type, const QString& name = QString(),
                    const QString& value = QString());
  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;

  [[nodiscard]] TNodeType Type() const { return FType; }
  [[nodiscard]] bool IsElement() const { return FType == TNodeType::Element; }
  [[nodiscard]] const QString& Name() const { return FName; }
  [[nodiscard]] const QString& Value() const { return FValue; }
  void SetValue(const QString& value) { FValue = value; }
  [[nodiscard]] TXMLNode* Parent() const { return FParent; }

  [[nodiscard]] const std::vector<TAttribute>& Attributes() const { return FAttributes; }
  [[nodiscard]] const QString* FindAttribute(const QString& name) const;
  [[nodiscard]] bool HasAttribute(const QString& name) const { return FindAttribute(name); }
  [[nodiscard]] QString Attribute(const QString& name) const;
  // Sets or adds an attribute; CR LF and a lone CR in the value become LF,
  // the one line break an attribute keeps through writing and reading.
  void SetAttribute(const QString& name, const QString& value);

  [[nodiscard]] int ChildCount() const { return static_cast<int>(FChildren.size()); }
  [[nodiscard]] TXMLNode* Child(int index) const { return FChildren.at(index).get(); }
  // The child elements in document order.
  [[nodiscard]] std::vector<TXMLNode*> ChildElements() const;
  // The first child element of that exact name, or nullptr.
  [[nodiscard]] TXMLNode* FindChild(const QString& name) const;
  // The next node of the parent after this one, or nullptr.
  [[nodiscard]] TXMLNode* NextSibling() const;
  // Appends a new child element and returns it.
  TXMLNode* AddChild(const QString& name);
  TXMLNode* AppendNode(std::unique_ptr<TXMLNode> node);
  void ClearChildren() { FChildren.clear(); }

  // The text of an element: its text and CDATA children joined; the value
  // of any other node.
  [[nodiscard]] QString Text() const;
  // Replaces the text of an element by one text node in front of its child
  // elements (none for an empty text).
  void SetText(const QString& text);
  // The XML text of the node's children (what an element holds).
  [[nodiscard]] QString InnerXML() const;

  [[nodiscard]] std::unique_ptr<TXMLNode> Clone() const;

private:
  friend class TXMLDocument;
  // As the reader gives them: no folding of line breaks.
  void AddParsedAttribute(const QString& name, const QString& value);
  // Drops text that is only white space from an element with child
  // elements: that is the layout of a file, not data.
  void DropLayoutText();

  TNodeType FType;
  QString FName;
  QString FValue;
  TXMLNode* FParent = nullptr;
  std::vector<TAttribute> FAttributes;
  std::vector<std::unique_ptr<TXMLNode>> FChildren;
};

class TXMLDocument {
public:
  TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  QString Version = QStringLiteral("1.0");
  QString Encoding = QStringLiteral("UTF-8");
  bool Standalone = true;
  // Output form: with formatting every element starts a line, indented by
  // the indent string per level (only blanks or only tabs).
  bool Format = false;
  QString IndentStr = QStringLiteral("  ");

  [[nodiscard]] TXMLNode* DocumentElement() const { return FRoot.get(); }
  TXMLNode* CreateDocumentElement(const QString& name);
  // Comments and processing instructions around the document element.
  [[nodiscard]] const std::vector<std::unique_ptr<TXMLNode>>& Prolog() const { return FProlog; }

  // Parses a whole document (encoding from byte-order mark and
  // declaration). A document type declaration is refused before any of its
  // entities can be expanded, as is nesting deeper than kMaxXMLDepth.
  // Raises EXMLError with the reader's message.
  void Parse(const QByteArray& bytes);
  // The document in the output form; raises EXMLError when the writer fails
  // (a character XML 1.0 cannot hold).
  [[nodiscard]] QByteArray Save() const;

private:
  std::unique_ptr<TXMLNode> FRoot;
  std::vector<std::unique_ptr<TXMLNode>> FProlog;
  std::vector<std::unique_ptr<TXMLNode>> FEpilog;
};

// Parses a fragment (the content of an element) into nodes, by wrapping it
// in an element of its own. Raises EXMLError.
std::vector<std::unique_ptr<TXMLNode>> ParseXMLFragment(const QString& text);

// True when `name` can be written as an element or attribute name.
bool IsValidXMLName(const QString& name);
