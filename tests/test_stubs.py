"""The type stubs next to the built modules (<build>/modules/*.pyi) describe
the modules as built: the same functions, each with the module's own
parameters in the module's order, and every other name they declare bound
by the module body.

The modules carry no signatures (their functions have no docstrings), so the
parameters are read off the modules' own argument checks: every call below
carries one keyword that no function has (PROBE), last, and a function
refuses it without running only when every other argument bound a parameter
of its own exactly once.
"""
import ast
import os
import types

import pytest

from conftest import MODULE_DIR

PROBE = "stub_check_probe"
STRATEGY = "Orv_Tandrel_Pim"
INSTALLER = "Add_strategy_Orv_Tandrel_Pim"


def parse_stub(module_name):
    path = os.path.join(MODULE_DIR, module_name + ".pyi")
    with open(path) as f:
        return ast.parse(f.read(), path)


def stub_functions(tree):
    return {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}


def stub_attributes(tree):
    return [node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)]


def module_functions(module):
    return {name for name, value in vars(module).items()
            if isinstance(value, types.BuiltinFunctionType) and value.__module__ == module.__name__}


def refusal(function, *args, **kwargs):
    with pytest.raises(TypeError) as raised:
        function(*args, **kwargs)
    return str(raised.value)


@pytest.fixture(params=[STRATEGY, INSTALLER])
def built(request, strategy, installer):
    module = strategy if request.param == STRATEGY else installer
    return module, parse_stub(request.param)


def test_stub_names_exactly_the_module_functions(built):
    module, tree = built
    assert set(stub_functions(tree)) == module_functions(module)


def test_every_declared_attribute_is_bound(built):
    module, tree = built
    missing = [name for name in stub_attributes(tree) if not hasattr(module, name)]
    assert missing == []


def test_every_function_has_types_and_a_one_line_description(built):
    _, tree = built
    for name, node in stub_functions(tree).items():
        doc = ast.get_docstring(node)
        assert doc and "\n" not in doc, name
        assert node.returns is not None, name
        assert all(a.annotation is not None for a in node.args.posonlyargs + node.args.args), name


def test_parameters_match_the_module(built):
    module, tree = built
    for name, node in stub_functions(tree).items():
        function = getattr(module, name)
        arguments = node.args
        assert not (arguments.vararg or arguments.kwarg or arguments.kwonlyargs or arguments.defaults), name
        if arguments.posonlyargs:
            # One positional argument and no keywords: all that a one-argument
            # built-in tells of itself (not its parameter's name).  The
            # interpreter may put the module's name in front.
            assert len(arguments.posonlyargs) == 1 and not arguments.args, name
            assert refusal(function).endswith(f"{name}() takes exactly one argument (0 given)")
            assert refusal(function, **{arguments.posonlyargs[0].arg: 0}).endswith(f"{name}() takes no keyword arguments")
            continue
        params = [a.arg for a in arguments.args]
        probe_refused = f"{name}() got an unexpected keyword argument '{PROBE}'"
        # The first k parameters by position, the others by their names: the
        # module binds them all only if the names and their order are its own.
        for k in range(len(params) + 1):
            keywords = {p: None for p in params[k:]}
            assert refusal(function, *[None] * k, **keywords, **{PROBE: None}) == probe_refused, (name, k)
        too_many = len(params) + 1
        assert refusal(function, *[None] * too_many, **{PROBE: None}) == (
            f"{name}() takes exactly {len(params)} positional arguments ({too_many} given)")
