// The page's declarations of the core (src/lprcore.d.ts) against what the
// built module registers (wasm/page_binding.cpp): the same functions and
// classes, the same methods, the same number of arguments, and matching
// types wherever the C++ side has a plain one (numbers, texts, flags, no
// result). The C++ types are read from the registrations themselves, as the
// module makes them while it starts. Also: the list as the page reads it
// before the core is there is what a fresh core state answers.
// ui/test.sh passes the module's folder (LPR_WASM_DIR) and the compiled
// page modules (LPR_UNIT_DIR).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import ts from 'typescript';

const wasmDir = process.env.LPR_WASM_DIR;
const declarationsPath = new URL('../src/lprcore.d.ts', import.meta.url);
const moduleName = '@lprcore/lpr_page.mjs';
/** What the module offers besides its registrations: the runtime's own exports. */
const runtimeMembers = new Set(['HEAPU8', '_malloc', '_free']);

// ---- The declarations, read with the TypeScript compiler.

/**
 * Interface name → its members: name → {kind: 'method', params: [type text], returns: type text},
 * {kind: 'class', instance: interface name} or {kind: 'value'}; and 'PlateFieldName', 'PlateFieldKind' → their names.
 */
function declaredInterfaces() {
  const source = ts.createSourceFile('lprcore.d.ts', readFileSync(declarationsPath, 'utf8'), ts.ScriptTarget.ES2022);
  const interfaces = new Map();
  const visit = (node) => {
    if (ts.isTypeAliasDeclaration(node) && ['PlateFieldName', 'PlateFieldKind'].includes(node.name.text)) {
      interfaces.set(
        node.name.text,
        node.type.types.map((member) => member.literal.text),
      );
    }
    if (ts.isInterfaceDeclaration(node)) {
      const members = new Map();
      for (const base of node.heritageClauses ?? []) {
        for (const type of base.types) members.set(`extends ${type.expression.getText(source)}`, { kind: 'base' });
      }
      for (const member of node.members) {
        const name = member.name?.getText(source);
        if (ts.isMethodSignature(member)) {
          members.set(name, {
            kind: 'method',
            params: member.parameters.map((parameter) => parameter.type.getText(source)),
            returns: member.type.getText(source),
          });
        } else if (ts.isPropertySignature(member) && member.type && ts.isConstructorTypeNode(member.type)) {
          members.set(name, { kind: 'class', instance: member.type.type.getText(source) });
        } else if (ts.isPropertySignature(member)) {
          members.set(name, { kind: 'value' });
        }
      }
      interfaces.set(node.name.text, members);
    }
    ts.forEachChild(node, visit);
  };
  const declared = source.statements.find(
    (statement) => ts.isModuleDeclaration(statement) && statement.name.text === moduleName,
  );
  assert.ok(declared, `lprcore.d.ts declares ${moduleName}`);
  visit(declared);
  return interfaces;
}

/** The members of an interface with those of the interfaces it extends. */
function membersOf(interfaces, name) {
  const members = new Map();
  for (const [member, shape] of interfaces.get(name)) {
    if (shape.kind === 'base')
      for (const [inherited, base] of membersOf(interfaces, member.slice(8))) members.set(inherited, base);
    else members.set(member, shape);
  }
  return members;
}

// ---- The registrations, recorded while the module starts.

/** The glue's names for the module's imports: minified name → glue function name. */
function importNames(glue) {
  const table = glue.match(/asmLibraryArg=\{([^}]*)\}/);
  assert.ok(table, 'the glue lists its imports');
  return new Map([...table[1].matchAll(/"(\w+)":(\w+)/g)].map(([, short, name]) => [short, name]));
}

/** Starts the module with its registrations recorded: {core, types, functions, classes}. */
async function startRecorded() {
  const gluePath = join(wasmDir, 'lpr_page.mjs');
  const names = importNames(readFileSync(gluePath, 'utf8'));
  let memory = null;
  const text = (address) => {
    const bytes = new Uint8Array(memory.buffer, address);
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
  };
  const typeIds = (count, address) => [...new Uint32Array(memory.buffer, address, count)];
  const types = new Map(); // type id → C++ name
  const functions = new Map(); // name → [type id], result first
  const classes = new Map(); // class type id → {name, methods: Map(name → [type id], result first, this second)}
  const classById = (id) => {
    if (!classes.has(id)) classes.set(id, { name: '', methods: new Map() });
    return classes.get(id);
  };
  const recorders = {
    __embind_register_void: (id, name) => types.set(id, text(name)),
    __embind_register_bool: (id, name) => types.set(id, text(name)),
    __embind_register_integer: (id, name) => types.set(id, text(name)),
    __embind_register_bigint: (id, name) => types.set(id, text(name)),
    __embind_register_float: (id, name) => types.set(id, text(name)),
    __embind_register_std_string: (id, name) => types.set(id, text(name)),
    __embind_register_emval: (id, name) => types.set(id, text(name)),
    __embind_register_function: (name, count, address) => functions.set(text(name), typeIds(count, address)),
    __embind_register_class: (id, pointer, constPointer, ...rest) => {
      const name = text(rest[7]);
      classById(id).name = name;
      types.set(id, name);
      types.set(pointer, name);
      types.set(constPointer, name);
    },
    __embind_register_class_function: (classId, name, count, address) =>
      classById(classId).methods.set(text(name), typeIds(count, address)),
  };
  const instantiateWasm = (imports, receive) => {
    for (const table of Object.values(imports)) {
      for (const [short, call] of Object.entries(table)) {
        const record = recorders[names.get(short)];
        if (record) table[short] = (...args) => (record(...args), call(...args));
      }
    }
    WebAssembly.instantiate(readFileSync(join(wasmDir, 'lpr_page.wasm')), imports).then(({ instance, module }) => {
      memory = Object.values(instance.exports).find((value) => value instanceof WebAssembly.Memory);
      receive(instance, module);
    });
    return {};
  };
  const { default: createLprCore } = await import(pathToFileURL(gluePath).href);
  const core = await createLprCore({ instantiateWasm });
  return { core, types, functions, classes: new Map([...classes.values()].map((each) => [each.name, each.methods])) };
}

// ---- Comparing.

const typeScriptOf = new Map([
  ['void', 'void'],
  ['bool', 'boolean'],
  ['std::string', 'string'],
  ['emscripten::val', null], // any JavaScript value: declared freely
  ...['int', 'unsigned int', 'long', 'unsigned long', 'short', 'unsigned short', 'double', 'float'].map((name) => [
    name,
    'number',
  ]),
]);
const plainTypes = new Set(['void', 'boolean', 'string', 'number']);

/** Every mismatch between one declared method and the C++ types of its registration. */
function signatureDrift(where, declared, cppTypes) {
  const drift = [];
  if (declared.params.length !== cppTypes.length - 1) {
    drift.push(`${where}: declared with ${declared.params.length} arguments, registered with ${cppTypes.length - 1}`);
    return drift;
  }
  const pairs = [[`${where} result`, declared.returns, cppTypes[0]]];
  declared.params.forEach((type, index) => pairs.push([`${where} argument ${index + 1}`, type, cppTypes[index + 1]]));
  for (const [what, typeScript, cpp] of pairs) {
    assert.ok(typeScriptOf.has(cpp), `${what}: no TypeScript type known for the C++ type ${cpp}`);
    const expected = typeScriptOf.get(cpp);
    if (expected === null ? plainTypes.has(typeScript) : typeScript !== expected) {
      drift.push(`${what}: declared ${typeScript}, registered ${cpp}`);
    }
  }
  return drift;
}

const interfaces = declaredInterfaces();
const { core, types, functions, classes } = await startRecorded();
const cppTypesOf = (ids) => ids.map((id) => types.get(id) ?? `type ${id}`);

test('every function and class the module registers is declared, and nothing else', () => {
  const declared = membersOf(interfaces, 'LprCore');
  const registered = [...functions.keys(), ...classes.keys()].sort();
  const declaredNames = [...declared.keys()].filter((name) => !runtimeMembers.has(name)).sort();
  assert.deepEqual(declaredNames, registered);
  for (const name of runtimeMembers) assert.notEqual(core[name], undefined, `${name} is exported`);
});

test('the functions of the module: arguments and types as declared', () => {
  const declared = membersOf(interfaces, 'LprCore');
  const drift = [];
  for (const [name, ids] of functions) {
    const shape = declared.get(name);
    assert.equal(shape?.kind, 'method', `${name} is declared as a function`);
    // A free function's registration lists the result, then the arguments.
    drift.push(...signatureDrift(name, shape, cppTypesOf(ids)));
  }
  assert.deepEqual(drift, []);
});

test('the methods of each class: the same names, arguments and types', () => {
  const declared = membersOf(interfaces, 'LprCore');
  for (const [className, methods] of classes) {
    const instance = membersOf(interfaces, declared.get(className).instance);
    // Emscripten's own method on every instance.
    instance.delete('delete');
    assert.deepEqual([...instance.keys()].sort(), [...methods.keys()].sort(), `the methods of ${className}`);
    const drift = [];
    for (const [name, ids] of methods) {
      // A method's registration lists the result, the instance, then the arguments.
      const [result, , ...args] = cppTypesOf(ids);
      drift.push(...signatureDrift(`${className}.${name}`, instance.get(name), [result, ...args]));
    }
    assert.deepEqual(drift, []);
  }
});

test('the list read before the core has loaded is what a fresh core state answers', async () => {
  const { freshListState } = await import(join(process.env.LPR_UNIT_DIR, 'plateList.js'));
  const state = new core.PageState();
  try {
    for (const [name, value] of Object.entries(freshListState)) assert.equal(state[name](), value, name);
  } finally {
    state.delete();
  }
});

test('a row as the table reads it holds the record fields under the declared names, in record order', () => {
  const state = new core.PageState();
  try {
    state.addRow();
    const fields = Object.keys(state.rowView(0)).filter(
      (name) => !['id', 'number', 'selected'].includes(name) && !name.endsWith('Issue'),
    );
    assert.deepEqual(fields, interfaces.get('PlateFieldName'));
  } finally {
    state.delete();
  }
});

test('the columns the core gives the table are the declared fields, in record order, of declared kinds', () => {
  const columns = core.plateFields();
  assert.deepEqual(
    columns.map((column) => column.name),
    interfaces.get('PlateFieldName'),
  );
  for (const column of columns) {
    assert.ok(interfaces.get('PlateFieldKind').includes(column.kind), `${column.name}: kind ${column.kind}`);
    assert.equal(typeof column.title, 'string');
    assert.notEqual(column.title, '');
  }
});
