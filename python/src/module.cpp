// kelbo._kelbo: the library's interface for the pure-Python layer in
// kelbo/__init__.py, which wraps what this returns. A factorization comes back
// as (leading, ((coefficients, multiplicity), ...)), coefficients as a tuple
// lowest degree first. Refusals raise the class kelbo/__init__.py registers
// (set_hooks), as cls(status, message); objects of other kinds (SymPy's
// Poly) go through the package's converter registered with it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/entry.hpp"
#include "batch.hpp"
#include "kelbo/kelbo.hpp"
#include "watched_call.hpp"

namespace py = pybind11;

namespace kelbo {
namespace {

// From this degree on (or with a progress callable) a call runs on a thread
// of its own, so that the interpreter can take Ctrl-C while it runs. The
// thread is lost in the call's time there: a call at degree 300 takes 0.35 ms
// over GF(2) to 11 ms over GF(2^31-1), and 20 of them took no longer than 20
// at degree 299, which go straight through.
constexpr std::size_t watched_from_degree = 300;
constexpr std::chrono::milliseconds watch_slice{50};

PyObject* error_class = nullptr;  // kelbo.Error, set once by the package
PyObject* converter = nullptr;    // the package's reading of other kinds (SymPy's Poly)

const char* expected_polynomial =
    "a polynomial must be a str, a sequence of ints, a NumPy integer array or a SymPy Poly";

[[noreturn]] void type_error(const std::string& what) { throw py::type_error(what); }

std::uint32_t reduced_int(PyObject* item, std::uint32_t p) {
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow) {  // exactly, as Python's % does
    py::object r = py::reinterpret_steal<py::object>(PyNumber_Remainder(item, py::int_(p).ptr()));
    if (!r) throw py::error_already_set();
    return static_cast<std::uint32_t>(PyLong_AsUnsignedLong(r.ptr()));
  }
  long long r = v % static_cast<long long>(p);
  return static_cast<std::uint32_t>(r < 0 ? r + p : r);
}

std::uint32_t reduced_item(PyObject* item, std::uint32_t p) {
  if (PyLong_Check(item)) return reduced_int(item, p);
  // NumPy's and SymPy's integer scalars say what int they are; floats do not.
  if (!PyFloat_Check(item) && PyIndex_Check(item)) {
    py::object i = py::reinterpret_steal<py::object>(PyNumber_Index(item));
    if (!i) throw py::error_already_set();
    return reduced_int(i.ptr(), p);
  }
  type_error(std::string("a coefficient must be an int, not ") + Py_TYPE(item)->tp_name);
}

template <class T>
void reduce_buffer(const py::buffer_info& b, std::uint32_t p, std::vector<std::uint32_t>& out) {
  const auto* base = static_cast<const char*>(b.ptr);
  const std::size_t n = static_cast<std::size_t>(b.shape[0]);
  const py::ssize_t stride = b.strides[0];
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    T v;
    std::memcpy(&v, base + static_cast<py::ssize_t>(i) * stride, sizeof v);
    if constexpr (std::is_signed_v<T>) {
      long long r = static_cast<long long>(v) % static_cast<long long>(p);
      out[i] = static_cast<std::uint32_t>(r < 0 ? r + p : r);
    } else {
      out[i] = static_cast<std::uint32_t>(static_cast<unsigned long long>(v) % p);
    }
  }
}

// A NumPy array (or any buffer) of integers, read in place; false when its
// items are Python objects, which the sequence reading takes instead.
bool read_buffer(PyObject* f, std::uint32_t p, std::vector<std::uint32_t>& out) {
  py::buffer_info b = py::reinterpret_borrow<py::buffer>(f).request();
  std::string format = b.format;
  if (!format.empty() && std::strchr("@=<>!|", format[0])) {
    const char order = format[0];
    format.erase(0, 1);
    const bool little = PY_LITTLE_ENDIAN;
    if (b.itemsize > 1 && ((order == '>' || order == '!') ? little : (order == '<' && !little)))
      type_error("a coefficient array must be in the machine's byte order");
  }
  if (format == "O") return false;
  if (b.ndim != 1) type_error("a coefficient array must have one dimension, not " + std::to_string(b.ndim));
  if (format.size() == 1) {
    switch (format[0]) {
      // The letters name C types; sizes come from the buffer itself.
      case '?':
      case 'B':
      case 'H':
      case 'I':
      case 'L':
      case 'Q':
        switch (b.itemsize) {
          case 1: reduce_buffer<std::uint8_t>(b, p, out); return true;
          case 2: reduce_buffer<std::uint16_t>(b, p, out); return true;
          case 4: reduce_buffer<std::uint32_t>(b, p, out); return true;
          case 8: reduce_buffer<std::uint64_t>(b, p, out); return true;
        }
        break;
      case 'b':
      case 'h':
      case 'i':
      case 'l':
      case 'q':
        switch (b.itemsize) {
          case 1: reduce_buffer<std::int8_t>(b, p, out); return true;
          case 2: reduce_buffer<std::int16_t>(b, p, out); return true;
          case 4: reduce_buffer<std::int32_t>(b, p, out); return true;
          case 8: reduce_buffer<std::int64_t>(b, p, out); return true;
        }
        break;
    }
  }
  type_error("a coefficient array must hold integers, not items of format '" + b.format + "'");
}

// The coefficients of f lowest degree first, each reduced to its residue.
void read_coefficients(py::handle f, std::uint32_t p, std::vector<std::uint32_t>& out) {
  PyObject* o = f.ptr();
  if (PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o)) type_error(expected_polynomial);
  if (PyObject_CheckBuffer(o) && read_buffer(o, p, out)) return;
  py::object converted;
  if (!PyList_Check(o) && !PyTuple_Check(o) && converter) {
    converted = py::reinterpret_borrow<py::object>(converter)(f, p);
    o = converted.ptr();
  }
  if (!PySequence_Check(o)) type_error(std::string(expected_polynomial) + ", not " + Py_TYPE(o)->tp_name);
  py::object seq = py::reinterpret_steal<py::object>(PySequence_Fast(o, expected_polynomial));
  if (!seq) throw py::error_already_set();
  const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.ptr());
  PyObject** items = PySequence_Fast_ITEMS(seq.ptr());
  out.resize(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = reduced_item(items[i], p);
}

py::tuple as_python(const Factorization& r) {
  py::tuple factors(r.factors.size());
  for (std::size_t i = 0; i < r.factors.size(); ++i) {
    const Factor& f = r.factors[i];
    py::tuple c(f.coefficients.size());
    for (std::size_t j = 0; j < f.coefficients.size(); ++j)
      PyTuple_SET_ITEM(c.ptr(), j, PyLong_FromUnsignedLong(f.coefficients[j]));
    factors[i] = py::make_tuple(std::move(c), f.multiplicity);
  }
  return py::make_tuple(r.leading, std::move(factors));
}

// The other way, from (leading, ((coefficients, multiplicity), ...)).
Factorization from_python(py::handle leading, py::handle factors) {
  Factorization r;
  r.leading = leading.cast<std::uint32_t>();
  for (py::handle item : factors) {
    auto pair = py::reinterpret_borrow<py::tuple>(item);
    Factor f;
    for (py::handle c : pair[0]) f.coefficients.push_back(static_cast<std::uint32_t>(PyLong_AsUnsignedLong(c.ptr())));
    if (PyErr_Occurred()) throw py::error_already_set();
    f.multiplicity = pair[1].cast<std::uint32_t>();
    r.factors.push_back(std::move(f));
  }
  return r;
}

unsigned thread_count(long long threads) {
  // Counts an unsigned cannot carry go to the library as 0; it refuses them,
  // and those past its range, with its message.
  return threads >= 1 && threads <= 1'000'000 ? static_cast<unsigned>(threads) : 0u;
}

PrimeField field_of(py::handle p) {
  if (!PyLong_Check(p.ptr()) && !PyIndex_Check(p.ptr())) type_error("the field size p must be an int");
  py::int_ i = py::reinterpret_steal<py::int_>(PyNumber_Index(p.ptr()));
  if (!i) throw py::error_already_set();
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Sizes past 64 bits are refused as the program refuses their digits.
  if (overflow) return PrimeField::from_text(std::string(py::str(i)));
  return PrimeField(v);
}

// A Factorizer with what a call of the Python interface needs around it.
struct PyFactorizer {
  Factorizer f;
  std::atomic<bool> cancel{false};
  ProgressBox progress;

  std::uint32_t p;  // kept here: Factorizer::field() checks the prime again

  PyFactorizer(const PrimeField& field, unsigned threads) : f(field, threads), p(field.prime()) {
    watch(f, &cancel, nullptr);
  }

  std::uint32_t prime() const { return p; }
  void set_field(const PrimeField& field) {
    f.set_field(field);
    p = field.prime();
  }

  // Runs call(f) with the GIL released; long ones (or with a progress
  // callable) on a thread of their own while this one takes signals.
  template <class Call>
  void run(std::size_t degree, const py::object& on_progress, Call&& call) {
    if (on_progress.is_none() && degree < watched_from_degree) {
      py::gil_scoped_release release;
      call(f);
      return;
    }
    cancel.store(false);
    if (!on_progress.is_none()) {
      progress.reports.store(0);
      watch(f, &cancel, &progress);
    }
    std::uint64_t seen = 0;
    auto look = [&] {
      py::gil_scoped_acquire acquire;
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      if (on_progress.is_none()) return;
      const std::uint64_t reports = progress.reports.load(std::memory_order_acquire);
      if (reports == seen) return;
      seen = reports;
      const char* stage = progress.stage.load(std::memory_order_relaxed);
      on_progress(stage ? stage : "", progress.done.load(std::memory_order_relaxed),
                  progress.total.load(std::memory_order_relaxed));
    };
    struct Unwatch {  // the next call starts uncancelled, watched for cancel alone
      PyFactorizer& self;
      bool progress;
      ~Unwatch() {
        self.cancel.store(false);
        if (progress) watch(self.f, &self.cancel, nullptr);
      }
    } unwatch{*this, !on_progress.is_none()};
    py::gil_scoped_release release;
    run_watched([&] { call(f); }, nullptr, look, cancel, watch_slice);
  }

  std::vector<std::uint32_t> coefficients_of(py::handle poly, bool& is_text, std::string& text) {
    std::vector<std::uint32_t> c;
    is_text = PyUnicode_Check(poly.ptr());
    if (is_text) {
      text = poly.cast<std::string>();
    } else {
      read_coefficients(poly, prime(), c);
    }
    return c;
  }

  py::tuple factor(py::handle poly, const py::object& on_progress) {
    bool is_text;
    std::string text;
    std::vector<std::uint32_t> c = coefficients_of(poly, is_text, text);
    Factorization r;
    if (is_text) {
      {
        py::gil_scoped_release release;
        c = f.parse(text);
      }
    }
    run(c.size(), on_progress, [&](Factorizer& k) { k.factor(c, r); });
    return as_python(r);
  }

  bool is_irreducible(py::handle poly, const py::object& on_progress) {
    bool is_text;
    std::string text;
    std::vector<std::uint32_t> c = coefficients_of(poly, is_text, text);
    if (is_text) {
      py::gil_scoped_release release;
      c = f.parse(text);
    }
    bool answer = false;
    run(c.size(), on_progress, [&](Factorizer& k) { answer = k.is_irreducible(c); });
    return answer;
  }

  std::vector<std::uint32_t> parse(const std::string& text) {
    py::gil_scoped_release release;
    return f.parse(text);
  }

  // The polynomial's residues as the operations short of a factorization
  // take them.
  std::vector<std::int64_t> residues_of(py::handle poly) {
    bool is_text;
    std::string text;
    std::vector<std::uint32_t> c = coefficients_of(poly, is_text, text);
    if (is_text) {
      py::gil_scoped_release release;
      c = f.parse(text);
    }
    return std::vector<std::int64_t>(c.begin(), c.end());
  }

  py::list roots(py::handle poly, const py::object& on_progress) {
    const std::vector<std::int64_t> c = residues_of(poly);
    std::vector<Root> r;
    run(c.size(), on_progress, [&](Factorizer& k) { r = k.roots(c); });
    py::list out;
    for (const Root& e : r) out.append(py::make_tuple(e.value, e.multiplicity));
    return out;
  }

  py::tuple square_free(py::handle poly, const py::object& on_progress) {
    const std::vector<std::int64_t> c = residues_of(poly);
    Factorization r;
    run(c.size(), on_progress, [&](Factorizer& k) { r = k.square_free(c); });
    return as_python(r);
  }

  bool is_square_free(py::handle poly) {
    const std::vector<std::int64_t> c = residues_of(poly);
    bool answer = false;
    run(c.size(), py::none(), [&](Factorizer& k) { answer = k.is_square_free(c); });
    return answer;
  }

  // (leading, ((coefficients, degree), ...)).
  py::tuple distinct_degree(py::handle poly, const py::object& on_progress) {
    const std::vector<std::int64_t> c = residues_of(poly);
    DistinctDegree r;
    run(c.size(), on_progress, [&](Factorizer& k) { r = k.distinct_degree(c); });
    py::tuple products(r.products.size());
    for (std::size_t i = 0; i < r.products.size(); ++i)
      products[i] = py::make_tuple(py::tuple(py::cast(r.products[i].coefficients)), r.products[i].degree);
    return py::make_tuple(r.leading, std::move(products));
  }

  std::vector<std::uint32_t> random_irreducible(long long degree, std::uint64_t seed) {
    if (degree > 0xFFFFFFFFll) throw py::value_error("degree must be below 2**32");
    if (degree < 0) degree = 0;  // refused by the library as degree 0 is
    std::vector<std::uint32_t> out;
    run(static_cast<std::size_t>(degree) + 1, py::none(),
        [&](Factorizer& k) { out = k.random_irreducible(static_cast<std::uint32_t>(degree), seed); });
    return out;
  }

  std::string to_text(py::handle poly) { return f.to_text(residues_of(poly)); }
};

// The results of a batch, kept as the library gave them; the Python layer
// reads each when it is first looked at, so that a batch costs one Python
// object per polynomial on the interpreter's thread.
struct BatchResults {
  std::vector<Factorization> results;
};

// Reads the polynomials on this thread (holding the GIL) while the batch's
// threads factor those already read, then calls wrap(batch, count) for the
// list to return, while they still work: what the interpreter's thread does
// for a batch overlaps the factoring.
py::object factor_many(py::handle polys, py::handle p, long long threads, py::handle wrap) {
  const PrimeField field = field_of(p);
  const unsigned n = thread_count(threads);
  if (n == 0 || n > 1024) (void)Factorizer{field, n};  // the library's refusal
  py::object seq = py::reinterpret_steal<py::object>(PySequence_Fast(polys.ptr(), "polys must be an iterable of polynomials"));
  if (!seq) throw py::error_already_set();
  const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(seq.ptr()));
  std::vector<BatchItem> items(count);
  py::object batch = py::cast(BatchResults{});
  BatchResults& out = batch.cast<BatchResults&>();
  out.results.resize(count);
  py::object wrapped;
  ItemFeed feed;
  BatchOutcome outcome;
  std::atomic<bool> cancel{false};
  auto read = [&] {
    py::gil_scoped_acquire acquire;
    try {
      constexpr std::size_t chunk = 64;  // items published at a time
      for (std::size_t i = 0; i < count; ++i) {
        PyObject* poly = PySequence_Fast_GET_ITEM(seq.ptr(), static_cast<Py_ssize_t>(i));
        BatchItem& item = items[i];
        item.is_text = PyUnicode_Check(poly);
        if (item.is_text) {
          item.text = py::reinterpret_borrow<py::str>(poly).cast<std::string>();
        } else {
          read_coefficients(poly, field.prime(), item.coefficients);
        }
        if ((i + 1) % chunk == 0) feed.publish(i + 1);
      }
      feed.publish(count);
    } catch (...) {
      feed.close();
      throw;
    }
    feed.close();
    wrapped = py::reinterpret_borrow<py::object>(wrap)(batch, count);
  };
  auto look = [] {
    py::gil_scoped_acquire acquire;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  };
  {
    py::gil_scoped_release release;
    run_watched([&] { outcome = factor_batch(field, items, feed, out.results, n, cancel); }, read, look, cancel,
                watch_slice);
  }
  if (outcome.error) std::rethrow_exception(outcome.error);
  return wrapped;
}

int run_program_with(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  py::gil_scoped_release release;
  return run_program(static_cast<int>(copies.size()), argv.data());
}

}  // namespace
}  // namespace kelbo

PYBIND11_MODULE(_kelbo, m) {
  using namespace kelbo;
  m.doc() = "kelbo's library interface; use the package kelbo, which wraps it.";

  py::register_exception_translator([](std::exception_ptr e) {
    try {
      if (e) std::rethrow_exception(e);
    } catch (const Error& error) {
      if (!error_class) {
        PyErr_SetString(PyExc_ValueError, error.what());
        return;
      }
      py::object instance = py::reinterpret_borrow<py::object>(error_class)(static_cast<int>(error.status()), error.what());
      PyErr_SetObject(error_class, instance.ptr());
    }
  });

  m.def("set_hooks", [](py::object error, py::object convert) {
    // Kept for the life of the process.
    Py_XDECREF(error_class);
    Py_XDECREF(converter);
    error_class = error.release().ptr();
    converter = convert.release().ptr();
  });

  m.def("version", [] { return std::string(version()); });
  m.def("check_field", [](py::handle p) { return field_of(p).prime(); }, py::arg("p"));

  m.def("format", [](py::handle leading, py::handle factors) {
    std::string line = format(from_python(leading, factors));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  });

  py::class_<PyFactorizer>(m, "Factorizer")
      .def(py::init([](py::handle p, long long threads) {
             return new PyFactorizer(field_of(p), thread_count(threads));
           }),
           py::arg("p"), py::arg("threads") = 1)
      .def_property_readonly("p", &PyFactorizer::prime)
      .def_property_readonly("threads", [](const PyFactorizer& k) { return k.f.threads(); })
      .def("set_field", [](PyFactorizer& k, py::handle p) { k.set_field(field_of(p)); })
      .def("factor", &PyFactorizer::factor, py::arg("f"), py::arg("progress") = py::none())
      .def("is_irreducible", &PyFactorizer::is_irreducible, py::arg("f"), py::arg("progress") = py::none())
      .def("parse", &PyFactorizer::parse, py::arg("text"))
      .def("roots", &PyFactorizer::roots, py::arg("f"), py::arg("progress") = py::none())
      .def("square_free", &PyFactorizer::square_free, py::arg("f"), py::arg("progress") = py::none())
      .def("is_square_free", &PyFactorizer::is_square_free, py::arg("f"))
      .def("distinct_degree", &PyFactorizer::distinct_degree, py::arg("f"), py::arg("progress") = py::none())
      .def("random_irreducible", &PyFactorizer::random_irreducible, py::arg("degree"), py::arg("seed"))
      .def("to_text", &PyFactorizer::to_text, py::arg("f"));

  py::class_<BatchResults>(m, "BatchResults")
      .def("__len__", [](const BatchResults& b) { return b.results.size(); })
      .def("__getitem__", [](const BatchResults& b, std::size_t i) {
        if (i >= b.results.size()) throw py::index_error();
        return as_python(b.results[i]);
      });
  m.def("factor_many", &factor_many, py::arg("polys"), py::arg("p"), py::arg("threads"), py::arg("wrap"));
  m.def("run_program", &run_program_with, py::arg("argv"));
}
