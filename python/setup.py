"""The extension kelbo._kelbo is built by CMake from the repository this
folder belongs to (its root, one level up), with KELBO_PYTHON on and only the
module's target; the rest of the package is plain Python."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = Path(__file__).resolve().parent
root = here.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (root / "CMakeLists.txt").is_file() or not (root / "src").is_dir():
            sys.exit(f"kelbo: {here} must stay inside the kelbo repository (its sources are at {root})")
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(root), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DKELBO_PYTHON=ON", "-DKELBO_TESTS=OFF", "-DKELBO_BENCH=OFF", "-DKELBO_EXAMPLES=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake may still find pybind11-dev's files
        jobs = os.environ.get("KELBO_BUILD_JOBS", str(min(os.cpu_count() or 1, 6)))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "kelbo_python", "-j", jobs], check=True)
        built = sorted((build / "python" / "kelbo").glob("_kelbo*.so"))
        if not built:
            sys.exit("kelbo: the build made no module")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


def project_version():
    found = re.search(r"project\(kelbo VERSION ([0-9.]+)", (root / "CMakeLists.txt").read_text())
    return found.group(1) if found else "0"


setup(version=project_version(), ext_modules=[Extension("kelbo._kelbo", sources=[])], cmdclass={"build_ext": CMakeBuild})
