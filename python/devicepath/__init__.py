"""UEFI device paths and boot entries between bytes and text.

A pure Python module over the C library ``libdevicepath.so.0`` (through ctypes), so
it reads and prints exactly what the ``devpath`` tool and the library do::

    >>> import devicepath
    >>> path = devicepath.from_text("PciRoot(0x0)/Pci(0x1F,0x2)")
    >>> path.hex()
    '02010c00d041030a0000000001010600021f7fff0400'
    >>> devicepath.to_text(path)
    'PciRoot(0x0)/Pci(0x1F,0x2)'
    >>> [node.kind for node in devicepath.nodes(path)]
    ['ACPI', 'PCI', 'end of entire path']

Text is read strictly by default: every parameter valid for its field. A text or
bytes the library refuses raise :class:`Error`, which carries the library's fault,
the offset (bytes into the UTF-8 text, or into the bytes given) and the message;
for a text, also the parameter at fault and what its field takes.

Boot entries (the contents of a ``Boot####`` variable without efivarfs' 4-byte
attribute word) are :class:`LoadOption` objects: :meth:`LoadOption.parse` reads
one, :meth:`LoadOption.build` writes one.
"""

import ctypes
import enum
import errno
from typing import Iterator, List, NamedTuple, Optional

__all__ = [
    "Error",
    "Fault",
    "LoadOption",
    "Match",
    "Node",
    "from_text",
    "library_version",
    "node_from_text",
    "node_to_text",
    "nodes",
    "same_target",
    "to_text",
    "LOAD_OPTION_ACTIVE",
    "LOAD_OPTION_FORCE_RECONNECT",
    "LOAD_OPTION_HIDDEN",
    "LOAD_OPTION_CATEGORY_APP",
]

# The load option's attribute bits.
LOAD_OPTION_ACTIVE = 0x00000001
LOAD_OPTION_FORCE_RECONNECT = 0x00000002
LOAD_OPTION_HIDDEN = 0x00000008
LOAD_OPTION_CATEGORY_APP = 0x00000100

_DISPLAY_ONLY = 0x1
_NO_SHORTCUTS = 0x2
_LENIENT = 0x4
_EFIBOOTMGR = 0x8


class Fault(enum.IntEnum):
    """What went wrong: the library's ``enum dp_fault``, without its ``DP_FAULT_``."""

    NONE = 0
    INVALID_ARGUMENT = 1
    INVALID_UTF8 = 2
    NUL_IN_TEXT = 3
    UNKNOWN_KEYWORD = 4
    UNBALANCED_PARENTHESIS = 5
    EMPTY_NODE = 6
    TEXT_AFTER_NODE = 7
    NODE_TOO_LONG = 8
    BAD_PARAMETERS = 9
    END_NODE_IN_TEXT = 10
    LENGTH_BELOW_FOUR = 11
    LENGTH_PAST_END = 12
    NO_END_NODE = 13
    TRAILING_BYTES = 14
    INVALID_UTF16 = 15
    OPTION_TRUNCATED = 16
    DESCRIPTION_UNTERMINATED = 17
    PATH_LIST_PAST_END = 18
    PATH_LIST_EMPTY = 19
    TOO_LARGE = 20
    UNSUPPORTED = 21
    OUT_OF_MEMORY = 22
    INVALID_PARAMETER = 23
    EFIBOOTMGR_TEXT = 24


class Error(ValueError):
    """A text or bytes the library refused.

    Attributes:
        code: the library's return value, a negative errno (``-errno.EBADMSG``, ...).
        fault: the :class:`Fault` (an unknown number stays an ``int``).
        offset: bytes into the UTF-8 text, or into the bytes given.
        message: the library's words for it; for a text, the tool's own
            (``HD: parameter 3 "zz" is not a GUID``).
        keyword: for a parameter at fault, the node's keyword, else ``""``.
        parameter: that parameter's number, from 1; 0 when no parameter is at fault.
        parameter_text: the parameter as written, blanks around it removed.
        expected: what its field takes (``"a GUID ..."``), else ``""``.
    """

    def __init__(self, code, fault, offset, message, keyword="", parameter=0, parameter_text="", expected=""):
        super().__init__("offset %d: %s" % (offset, message))
        self.code = code
        try:
            self.fault = Fault(fault)
        except ValueError:
            self.fault = fault
        self.offset = offset
        self.message = message
        self.keyword = keyword
        self.parameter = parameter
        self.parameter_text = parameter_text
        self.expected = expected


class Node(NamedTuple):
    """One node of a path, as :func:`nodes` gives it."""

    offset: int  # of the node, in the bytes given
    type: int
    subtype: int
    length: int  # the node's Length field, its header included
    kind: str  # the kind's name for people: "hard drive", "end of entire path"
    text: str  # the node's text ("" for the end-of-entire-path node)
    data: bytes  # the node's bytes, its header included


class _Error(ctypes.Structure):
    _fields_ = [
        ("code", ctypes.c_int),
        ("fault", ctypes.c_int),
        ("status", ctypes.c_uint64),
        ("offset", ctypes.c_size_t),
        ("message", ctypes.c_char_p),
    ]


class _Detail(ctypes.Structure):
    _fields_ = [
        ("code", ctypes.c_int),
        ("fault", ctypes.c_int),
        ("offset", ctypes.c_size_t),
        ("message", ctypes.c_char_p),
        ("keyword", ctypes.c_char_p),
        ("parameter", ctypes.c_size_t),
        ("parameter_text", ctypes.c_char_p),
        ("expected", ctypes.c_char_p),
    ]


class _Node(ctypes.Structure):
    _fields_ = [
        ("offset", ctypes.c_size_t),
        ("next", ctypes.c_size_t),
        ("type", ctypes.c_uint8),
        ("subtype", ctypes.c_uint8),
        ("length", ctypes.c_uint16),
        ("kind", ctypes.c_char_p),
        ("text", ctypes.c_char_p),
    ]


class _LoadOption(ctypes.Structure):
    _fields_ = [
        ("attributes", ctypes.c_uint32),
        ("description", ctypes.c_char_p),
        ("file_path_list", ctypes.POINTER(ctypes.c_uint8)),
        ("file_path_list_size", ctypes.c_size_t),
        ("path_count", ctypes.c_size_t),
        ("optional_data", ctypes.POINTER(ctypes.c_uint8)),
        ("optional_data_size", ctypes.c_size_t),
    ]


def _load():
    lib = ctypes.CDLL("libdevicepath.so.0")
    u8p = ctypes.POINTER(ctypes.c_uint8)
    size = ctypes.c_size_t
    error = ctypes.POINTER(_Error)
    lib.dp_from_text_detailed.argtypes = [
        ctypes.c_char_p, size, ctypes.c_uint, ctypes.POINTER(u8p), ctypes.POINTER(size), error,
        ctypes.POINTER(ctypes.POINTER(_Detail))]
    lib.dp_node_from_text_detailed.argtypes = lib.dp_from_text_detailed.argtypes
    lib.dp_to_text.argtypes = [ctypes.c_char_p, size, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p), error]
    lib.dp_node_to_text.argtypes = lib.dp_to_text.argtypes
    lib.dp_path_node.argtypes = [ctypes.c_char_p, size, size, ctypes.c_uint, ctypes.POINTER(ctypes.POINTER(_Node)),
                                 error]
    lib.dp_load_option_parse.argtypes = [ctypes.c_char_p, size, ctypes.c_uint,
                                         ctypes.POINTER(ctypes.POINTER(_LoadOption)), error]
    lib.dp_load_option_build.argtypes = [ctypes.c_uint32, ctypes.c_char_p, ctypes.c_char_p, size, ctypes.c_char_p,
                                         size, ctypes.POINTER(u8p), ctypes.POINTER(size), error]
    lib.dp_same_target.argtypes = [ctypes.c_char_p, size, ctypes.c_char_p, size, error]
    lib.dp_free.argtypes = [ctypes.c_void_p]
    lib.dp_free.restype = None
    lib.dp_version.argtypes = []
    lib.dp_version.restype = ctypes.c_char_p
    for name in ("dp_from_text_detailed", "dp_node_from_text_detailed", "dp_to_text", "dp_node_to_text",
                 "dp_path_node", "dp_same_target", "dp_load_option_parse", "dp_load_option_build"):
        getattr(lib, name).restype = ctypes.c_int
    return lib


_lib = _load()


def _text(value) -> str:
    return value.decode("utf-8") if value is not None else ""


def _raise(error: _Error):
    raise Error(error.code, error.fault, error.offset, _text(error.message))


def _bytes_of(data, what="data") -> bytes:
    if isinstance(data, (bytes, bytearray, memoryview)):
        return bytes(data)
    raise TypeError("%s must be bytes, not %s" % (what, type(data).__name__))


def _encode(text) -> bytes:
    if not isinstance(text, str):
        raise TypeError("text must be str, not %s" % type(text).__name__)
    # A lone surrogate goes to the library as the bytes it is, which it refuses with
    # their offset.
    return text.encode("utf-8", "surrogatepass")


def _read(function, text: str, flags: int) -> bytes:
    encoded = _encode(text)
    out = ctypes.POINTER(ctypes.c_uint8)()
    size = ctypes.c_size_t()
    error = _Error()
    detail = ctypes.POINTER(_Detail)()
    code = function(encoded, len(encoded), flags, ctypes.byref(out), ctypes.byref(size), ctypes.byref(error),
                    ctypes.byref(detail))
    if code != 0:
        if not detail:
            _raise(error)
        try:
            d = detail.contents
            raised = Error(d.code, d.fault, d.offset, _text(d.message), _text(d.keyword), d.parameter,
                           _text(d.parameter_text), _text(d.expected))
        finally:
            _lib.dp_free(detail)
        raise raised
    try:
        return ctypes.string_at(out, size.value)
    finally:
        _lib.dp_free(out)


def _reading_flags(lenient: bool, efibootmgr: bool) -> int:
    return (_LENIENT if lenient else 0) | (_EFIBOOTMGR if efibootmgr else 0)


def _printing_flags(display_only: bool, shortcuts: bool) -> int:
    return (_DISPLAY_ONLY if display_only else 0) | (0 if shortcuts else _NO_SHORTCUTS)


def from_text(text: str, *, lenient: bool = False, efibootmgr: bool = False) -> bytes:
    """The bytes of a whole device path text, ending with the end-of-entire-path node.

    Args:
        text: nodes joined by ``/``, instances by ``,``; ``""`` is the empty path.
        lenient: read parameters as firmware does (a number too large is cut to its
            field) instead of strictly.
        efibootmgr: also read what ``efibootmgr -v`` prints: ``File()``, ``FvVol()``,
            fields in hex without ``0x``, and a whole entry line.

    Raises:
        Error: the text is no path; ``offset`` counts bytes of its UTF-8.
        TypeError: text is not a str.
    """
    return _read(_lib.dp_from_text_detailed, text, _reading_flags(lenient, efibootmgr))


def node_from_text(text: str, *, lenient: bool = False, efibootmgr: bool = False) -> bytes:
    """The bytes of one node text (no ``/`` or ``,`` between nodes); as :func:`from_text`."""
    return _read(_lib.dp_node_from_text_detailed, text, _reading_flags(lenient, efibootmgr))


def _print(function, data, flags: int) -> str:
    data = _bytes_of(data)
    out = ctypes.c_void_p()
    error = _Error()
    if function(data, len(data), flags, ctypes.byref(out), ctypes.byref(error)) != 0:
        _raise(error)
    try:
        return _text(ctypes.string_at(out))
    finally:
        _lib.dp_free(out)


def to_text(data: bytes, *, display_only: bool = False, shortcuts: bool = True) -> str:
    """The text of a device path's bytes, read up to its end-of-entire-path node.

    Args:
        data: the path's bytes; bytes after its end node are not read.
        display_only: the shorter display forms, which may not read back to the
            same bytes.
        shortcuts: vendor nodes by their shortcut keywords (``UartFlowCtrl(...)``);
            False gives the generic forms (``VenMsg(...)``).

    Raises:
        Error: the bytes are no path (a Length below 4 or past the end, no end node,
            an unpaired surrogate in a file name unless ``display_only``).
        TypeError: data is not bytes.
    """
    return _print(_lib.dp_to_text, data, _printing_flags(display_only, shortcuts))


def node_to_text(data: bytes, *, display_only: bool = False, shortcuts: bool = True) -> str:
    """The text of one node, which must fill ``data`` exactly; as :func:`to_text`."""
    return _print(_lib.dp_node_to_text, data, _printing_flags(display_only, shortcuts))


def nodes(data: bytes, *, display_only: bool = False, shortcuts: bool = True) -> Iterator[Node]:
    """Each :class:`Node` of a path, up to and including its end-of-entire-path node.

    The walk checks each node as it reaches it: the nodes before a malformed one are
    yielded, then :class:`Error` is raised with the malformed node's offset. Nothing
    past ``data`` is read, and nothing after the end node. The flags are those of
    :func:`to_text`.
    """
    data = _bytes_of(data)
    flags = _printing_flags(display_only, shortcuts)
    offset = 0
    while True:
        node = ctypes.POINTER(_Node)()
        error = _Error()
        if _lib.dp_path_node(data, len(data), offset, flags, ctypes.byref(node), ctypes.byref(error)) != 0:
            _raise(error)
        try:
            n = node.contents
            record = Node(n.offset, n.type, n.subtype, n.length, _text(n.kind), _text(n.text),
                          data[n.offset:n.offset + n.length])
            offset = n.next
        finally:
            _lib.dp_free(node)
        yield record
        if offset == 0:
            return


class Match(enum.IntEnum):
    """How two paths mean the same boot target: the library's ``enum dp_match``.

    ``DIFFERENT`` is 0 and the others are true, so a match reads as a condition.
    """

    DIFFERENT = 0  #: not the same target
    EQUAL = 1  #: the same bytes
    CANONICAL = 2  #: the same bytes once both are in canonical form
    SHORT_FORM = 3  #: one starts at an HD node of the other, with the same file path but for case


def same_target(a: bytes, b: bytes) -> Match:
    r"""Whether paths ``a`` and ``b`` mean the same boot target, as a :class:`Match`.

    Each is read up to its end-of-entire-path node. A short form starts at an HD
    node: it matches a full path holding an HD node of the same partition (number,
    signature type and signature; not its start or size) when the file paths after
    the two are the same, compared without regard to case as FAT compares names::

        >>> disk = "HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800,0x100000)"
        >>> full = from_text("PciRoot(0x0)/Pci(0x1F,0x2)/" + disk + "/\\EFI\\debian\\shimx64.efi")
        >>> same_target(from_text(disk + "/\\EFI\\DEBIAN\\SHIMX64.EFI"), full)
        <Match.SHORT_FORM: 3>
        >>> bool(same_target(from_text(disk + "/\\EFI\\debian\\grubx64.efi"), full))
        False

    A path that is not well formed raises :class:`Error`, whose message begins
    "the first path: " or "the second path: " and whose offset counts in that path.
    """
    a = _bytes_of(a, "a")
    b = _bytes_of(b, "b")
    error = _Error()
    match = _lib.dp_same_target(a, len(a), b, len(b), ctypes.byref(error))
    if match < 0:
        _raise(error)
    return Match(match)


def _split_paths(data: bytes) -> List[bytes]:
    """The whole paths of a path list, each ending with its end-of-entire-path node."""
    paths = []
    start = 0
    while start < len(data):
        end = start
        for node in nodes(data[start:]):
            end = start + node.offset + node.length
        paths.append(data[start:end])
        start = end
    return paths


class LoadOption:
    """A boot entry (EFI_LOAD_OPTION): attributes, label, device paths, optional data.

    Attributes:
        attributes: the 32-bit Attributes word (``LOAD_OPTION_ACTIVE`` | ...).
        label: the description, as a str.
        paths: the device paths, each as bytes ending with its end node; the first
            is the one firmware boots.
        optional_data: the bytes after the paths, given to the loaded image.
    """

    def __init__(self, attributes: int = LOAD_OPTION_ACTIVE, label: str = "", paths: Optional[List[bytes]] = None,
                 optional_data: bytes = b""):
        self.attributes = attributes
        self.label = label
        self.paths = list(paths) if paths is not None else []
        self.optional_data = optional_data

    @classmethod
    def parse(cls, data: bytes, *, lenient: bool = False) -> "LoadOption":
        """The load option of ``data``, a Boot#### variable without efivarfs' 4 bytes.

        Every path of the list is checked. ``lenient`` reads an unpaired surrogate
        in the description as U+FFFD instead of refusing it.

        Raises:
            Error: ``data`` is no load option (cut short, its description without
                its NUL, FilePathListLength past the end or 0, a path malformed).
        """
        data = _bytes_of(data)
        option = ctypes.POINTER(_LoadOption)()
        error = _Error()
        if _lib.dp_load_option_parse(data, len(data), _LENIENT if lenient else 0, ctypes.byref(option),
                                     ctypes.byref(error)) != 0:
            _raise(error)
        try:
            o = option.contents
            paths = ctypes.string_at(o.file_path_list, o.file_path_list_size)
            optional = ctypes.string_at(o.optional_data, o.optional_data_size) if o.optional_data else b""
            parsed = cls(o.attributes, _text(o.description), _split_paths(paths), optional)
        finally:
            _lib.dp_free(option)
        return parsed

    def build(self) -> bytes:
        """The load option's bytes.

        Raises:
            Error: no path, a path malformed, the paths longer than
                FilePathListLength holds (65535 bytes), or a label the library
                refuses (a NUL in it, a lone surrogate).
            TypeError: a field of the wrong type.
        """
        if not isinstance(self.attributes, int) or not 0 <= self.attributes <= 0xFFFFFFFF:
            raise TypeError("attributes must be an int of 32 bits")
        label = _encode(self.label)
        if b"\0" in label:
            offset = label.index(b"\0")
            raise Error(-errno.EINVAL, Fault.NUL_IN_TEXT, offset, "NUL byte inside the label")
        paths = b"".join(_bytes_of(p, "each path") for p in self.paths)
        optional = _bytes_of(self.optional_data, "optional_data")
        out = ctypes.POINTER(ctypes.c_uint8)()
        size = ctypes.c_size_t()
        error = _Error()
        if _lib.dp_load_option_build(self.attributes, label, paths, len(paths), optional or None, len(optional),
                                     ctypes.byref(out), ctypes.byref(size), ctypes.byref(error)) != 0:
            _raise(error)
        try:
            return ctypes.string_at(out, size.value)
        finally:
            _lib.dp_free(out)

    def __eq__(self, other):
        if not isinstance(other, LoadOption):
            return NotImplemented
        return (self.attributes, self.label, self.paths, self.optional_data) == (
            other.attributes, other.label, other.paths, other.optional_data)

    def __repr__(self):
        return "LoadOption(attributes=%#x, label=%r, paths=%r, optional_data=%r)" % (
            self.attributes, self.label, [to_text(p) for p in self.paths], self.optional_data)


def library_version() -> str:
    """The version of the libdevicepath.so.0 loaded: ``"1.1.0"``."""
    return _lib.dp_version().decode("ascii")
